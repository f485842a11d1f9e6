# The stand-in area program for the Windows tests, a tiny Windows program compiled by `compiler`
# (mingw-w64's C compiler) into `output`, with the target `target` that makes it.
function(kuimaru_fake_area_program target compiler output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${compiler} -O2 -Wall -Wextra -Werror -static -o ${output}
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fake_area_program.c
    DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fake_area_program.c
    COMMENT "Building the stand-in area program for Windows")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
