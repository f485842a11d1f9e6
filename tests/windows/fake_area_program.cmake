# A tiny Windows program of the Windows tests, `source` compiled by `compiler` (mingw-w64's C
# compiler) into `output`, with the target `target` that makes it.
function(kuimaru_windows_test_program target compiler source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${compiler} -O2 -Wall -Wextra -Werror -static -o ${output} ${source}
    DEPENDS ${source}
    COMMENT "Building ${target} for Windows")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# The stand-in area program.
function(kuimaru_fake_area_program target compiler output)
  kuimaru_windows_test_program(${target} ${compiler}
                               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fake_area_program.c ${output})
endfunction()
