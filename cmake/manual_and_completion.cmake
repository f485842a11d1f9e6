# The manual page, made from the program's own --help and --version by help2man with the
# sections they lack (packaging/kuimaru.h2m), and the bash
# completion of its options; both installed where man and bash look for them.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  include(GNUInstallDirs)
  find_program(KUIMARU_HELP2MAN help2man)
  if(KUIMARU_HELP2MAN)
    # Made again whenever the program is linked, so that the page says what the program does.
    # Compressed as man reads it and as Debian's packages carry it.
    set(KUIMARU_MANUAL ${CMAKE_BINARY_DIR}/generated/kuimaru.1)
    add_custom_command(
      TARGET kuimaru POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
      COMMAND ${KUIMARU_HELP2MAN} --no-info --section=1
              "--name=the start-up menu of a surveying-calculation hands-on edition"
              --include=${PROJECT_SOURCE_DIR}/packaging/kuimaru.h2m
              --output=${KUIMARU_MANUAL} $<TARGET_FILE:kuimaru>
      COMMAND gzip -9nf ${KUIMARU_MANUAL}
      COMMENT "Making the manual page kuimaru.1 from kuimaru --help"
      VERBATIM)
    install(FILES ${KUIMARU_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "help2man not found: the manual page is not made")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kuimaru.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kuimaru)
endif()
