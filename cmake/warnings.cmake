# Warnings are errors everywhere: a warning left in is a bug left in.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
