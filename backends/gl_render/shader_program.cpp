/*
 * Turns GLSL source into a linked GL program and ties the program's lifetime to a C++ object.
 * Building goes vertex stage, fragment stage, link, and stops at the first failure with the
 * driver's log in the error and the GL objects made so far deleted. A handle of 0 marks an empty
 * or moved-from object; moves leave that 0 behind, so a program is deleted by one owner only.
 */
#include "backends/gl_render/shader_program.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tp {

namespace {

// The reported length includes the terminating null and is 0 when there is no log. The buffer
// therefore has at least one zeroed char, and an absent log comes back as an empty string.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

// Compiles one stage; on failure the shader is deleted and the error carries the driver's log,
// which names the line of the fault.
Result<GLuint> compile(std::string_view programName, GLenum stage, std::string_view source) {
    const char* stageName = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
    GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    // The length is passed because a string_view need not end in a null; without it GL would read
    // on until it met one.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = shaderLog(shader);
        glDeleteShader(shader);
        return makeError("shader program " + std::string(programName) + ": the " + stageName +
                         " shader does not compile: " + log);
    }
    return shader;
}

}  // namespace

Result<ShaderProgram> ShaderProgram::build(std::string_view name, std::string_view vertexSource,
                                           std::string_view fragmentSource) {
    Result<GLuint> vertex = compile(name, GL_VERTEX_SHADER, vertexSource);
    if (!vertex) return vertex.error();
    Result<GLuint> fragment = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment) {
        glDeleteShader(vertex.value());
        return fragment.error();
    }
    // The new handle goes into the object before the link is checked, so the early return on a
    // link error deletes the program through the destructor, after programLog() has read it.
    ShaderProgram program;
    program.name_ = std::string(name);
    program.program_ = glCreateProgram();
    glAttachShader(program.program_, vertex.value());
    glAttachShader(program.program_, fragment.value());
    glLinkProgram(program.program_);
    // The linked program keeps what it needs; the stage objects can go now.
    glDetachShader(program.program_, vertex.value());
    glDetachShader(program.program_, fragment.value());
    glDeleteShader(vertex.value());
    glDeleteShader(fragment.value());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
        return makeError("shader program " + std::string(name) +
                         ": the stages do not link: " + programLog(program.program_));
    return program;
}

ShaderProgram::~ShaderProgram() {
    if (program_ != 0) glDeleteProgram(program_);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program_(std::exchange(other.program_, 0)), name_(std::move(other.name_)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        // The old program must go before its handle is overwritten, or nothing could delete it any
        // more. The self-move check keeps this from deleting the program being moved.
        if (program_ != 0) glDeleteProgram(program_);
        program_ = std::exchange(other.program_, 0);
        name_ = std::move(other.name_);
    }
    return *this;
}

GLint ShaderProgram::location(const char* uniformName) const {
    return glGetUniformLocation(program_, uniformName);
}

}  // namespace tp
