/*
 * Builds small shader programs on a real GL context and checks both outcomes of
 * ShaderProgram::build. Good source must give a program whose uniforms are found by name and whose
 * GL id passes on when it is moved. Faulty source must give an error that names the program and
 * the step that failed, followed by the driver's log.
 */
#include "backends/gl_render/shader_program.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/backends/gl_render/render_fixture.h"
#include "tests/engine/physics/case_name.h"

namespace tp::render_test {
namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
out vec3 vColor;
void main() { vColor = aPosition; gl_Position = vec4(aPosition, 1.0); }
)";
// uBrightness has to feed the output: a linker may drop an unused uniform, and its location would
// then be -1.
constexpr const char* kFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
uniform float uBrightness;
void main() { fragColor = vec4(vColor * uBrightness, 1.0); }
)";

TEST_F(ContextTest, GoodSourceLinksAndFindsItsUniforms) {
    Result<ShaderProgram> program = ShaderProgram::build("test", kVertex, kFragment);
    ASSERT_TRUE(program.ok()) << program.error().message;
    // GL never hands out 0 as a program name, so 0 can stand for owning none.
    EXPECT_NE(program.value().id(), 0u);
    EXPECT_GE(program.value().location("uBrightness"), 0);
    EXPECT_EQ(program.value().location("uNoSuchThing"), -1);

    // Moving hands the GL program over; the moved-from one owns nothing.
    ShaderProgram moved = std::move(program.value());
    EXPECT_NE(moved.id(), 0u);
    EXPECT_EQ(program.value().id(), 0u);
}

struct BadCase {
    const char* what;
    const char* vertex;
    const char* fragment;
    const char* expected;  // part of the message
};

class BadShaders : public ContextTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadShaders, SayWhichStageFailedAndWhy) {
    const BadCase& c = GetParam();
    Result<ShaderProgram> program = ShaderProgram::build("grass", c.vertex, c.fragment);
    ASSERT_FALSE(program.ok()) << c.what;
    const std::string& message = program.error().message;
    EXPECT_NE(message.find("shader program grass"), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    // The driver's own log follows, naming the fault.
    EXPECT_GT(message.size(), std::string("shader program grass: ").size() + 30) << message;
}

// In the first two rows one stage is broken and the other is sound, so the message must blame the
// right one. In the last row both compile alone; the vertex stage writes vColor as vec3 and the
// fragment stage reads it as vec4, which comes out only at linking.
INSTANTIATE_TEST_SUITE_P(
    Table, BadShaders,
    ::testing::Values(
        BadCase{"vertex typo", "#version 330 core\nvoid main() { gl_Position = vec4(1.0) }\n",
                kFragment, "vertex shader does not compile"},
        BadCase{"fragment undeclared name", kVertex,
                "#version 330 core\nout vec4 c;\nvoid main() { c = missing; }\n",
                "fragment shader does not compile"},
        BadCase{"the stages disagree on a varying's type", kVertex,
                "#version 330 core\nin vec4 vColor;\nout vec4 c;\nvoid main() { c = vColor; }\n",
                "do not link"}),
    physics_test::CaseName{});

}  // namespace
}  // namespace tp::render_test
