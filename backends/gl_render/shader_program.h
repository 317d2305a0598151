// ShaderProgram: one linked OpenGL program made from GLSL 3.30 core vertex and fragment source.
// Owns the GL program object (move-only); building, using and destroying one need the context
// it belongs to to be current. Main thread only.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

#include "engine/result.h"

namespace tp {

class ShaderProgram {
  public:
    // Compiles both stages and links them. The error names the program, the stage that failed
    // (vertex, fragment or link) and carries the driver's log.
    static Result<ShaderProgram> build(std::string_view name, std::string_view vertexSource,
                                       std::string_view fragmentSource);

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint id() const { return program_; }
    const std::string& name() const { return name_; }
    void use() const { glUseProgram(program_); }
    // The uniform's location, -1 when the program has none by that name (also when the
    // compiler removed an unused one); setting location -1 is harmless in GL. Look locations
    // up once, not every frame: the lookup is a string search in the driver.
    GLint location(const char* uniformName) const;

  private:
    GLuint program_ = 0;
    std::string name_;
};

}  // namespace tp
