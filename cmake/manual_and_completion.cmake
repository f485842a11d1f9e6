# The manual pages, made from the program's own --help and --version by help2man with the
# sections they lack (packaging/kuimaru.h2m; packaging/kuimaru.ja.h2m, with the Japanese page's
# name, which help2man takes as it stands only from a file): the English one, and the Japanese
# one from the Japanese --help; and the bash completion of its options; all installed where
# man and bash look for them.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  include(GNUInstallDirs)
  find_program(KUIMARU_HELP2MAN help2man)
  find_program(KUIMARU_LOCALEDEF localedef)
  # The C library's description of the Japanese locale (Debian package locales), from which the
  # build makes the locale that help2man reads the Japanese --help in.
  find_file(KUIMARU_JAPANESE_LOCALE_SOURCE ja_JP PATHS /usr/share/i18n/locales NO_DEFAULT_PATH)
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
  if(KUIMARU_HELP2MAN AND KUIMARU_LOCALEDEF AND KUIMARU_JAPANESE_LOCALE_SOURCE)
    # help2man reads the program's output in its locale's encoding and titles the sections in
    # its language; the build's own ja_JP.UTF-8 (LOCPATH) serves where the system has none
    # made. The program itself chooses Japanese by the locale's name alone.
    set(locales ${CMAKE_BINARY_DIR}/generated/locale)
    set(japanese_locale ${locales}/ja_JP.UTF-8/LC_CTYPE)
    add_custom_command(
      OUTPUT ${japanese_locale}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${locales}
      COMMAND ${KUIMARU_LOCALEDEF} --no-archive -c -i ja_JP -f UTF-8 ${locales}/ja_JP.UTF-8
      DEPENDS ${KUIMARU_JAPANESE_LOCALE_SOURCE}
      COMMENT "Making the locale ja_JP.UTF-8 that help2man reads the Japanese --help in"
      VERBATIM)
    add_custom_target(japanese_locale DEPENDS ${japanese_locale})
    add_dependencies(kuimaru japanese_locale)
    set(KUIMARU_JAPANESE_MANUAL ${CMAKE_BINARY_DIR}/generated/ja/kuimaru.1)
    add_custom_command(
      TARGET kuimaru POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/ja
      COMMAND ${CMAKE_COMMAND} -E env LOCPATH=${locales}
              ${KUIMARU_HELP2MAN} --locale=ja_JP.UTF-8 --no-info --section=1
              --include=${PROJECT_SOURCE_DIR}/packaging/kuimaru.ja.h2m
              --output=${KUIMARU_JAPANESE_MANUAL} $<TARGET_FILE:kuimaru>
      COMMAND gzip -9nf ${KUIMARU_JAPANESE_MANUAL}
      COMMENT "Making the Japanese manual page ja/kuimaru.1 from the Japanese kuimaru --help"
      VERBATIM)
    install(FILES ${KUIMARU_JAPANESE_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  elseif(KUIMARU_HELP2MAN)
    message(STATUS "localedef or the C library's ja_JP locale (Debian package locales) not "
                   "found: the Japanese manual page is not made")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kuimaru.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kuimaru)
endif()
