# A tiny Windows program of the Windows tests, compiled from `source` (in this folder) by
# `compiler` (mingw-w64's C compiler) into `output`, with the target `target` that makes it.
function(kuimaru_windows_test_program target compiler source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${compiler} -O2 -Wall -Wextra -Werror -static -o ${output}
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}
    DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}
    COMMENT "Building ${source} for Windows")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
