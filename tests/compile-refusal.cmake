# cmake -DCOMPILER=... -DSOURCE=... -DINCLUDE=... -DREFUSED=<macro> -DREASON=<regex> -P
#   compile-refusal.cmake
# SOURCE compiles with warnings as errors as it stands, and is refused with REFUSED defined,
# for a reason matching REASON: the compiler itself catches the mistake the macro makes.
foreach(variable COMPILER SOURCE INCLUDE REFUSED REASON)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "compile-refusal.cmake needs -D${variable}=...")
  endif()
endforeach()
set(command ${COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${INCLUDE} ${SOURCE})

execute_process(COMMAND ${command} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile as it stands:\n${errors}")
endif()

execute_process(COMMAND ${command} -D${REFUSED} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} with ${REFUSED} compiles; it must be refused")
endif()
if(NOT errors MATCHES "${REASON}")
  message(FATAL_ERROR "${SOURCE} with ${REFUSED} is refused, but not for \"${REASON}\":\n${errors}")
endif()
