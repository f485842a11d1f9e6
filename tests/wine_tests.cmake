# The cross-built tests run under wine, in a wine prefix of the run's own: the first program
# run makes it (the tests' discovery, when ctest starts) and the last test removes it, so that
# every run starts from a fresh prefix and leaves none behind.
set(KUIMARU_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/support/wine-run ${KUIMARU_WINE_PREFIX})
set(KUIMARU_WINE_FIXTURE FIXTURES_REQUIRED wine_prefix)
add_test(NAME wine_prefix_removal
         COMMAND sh -c "WINEPREFIX='${KUIMARU_WINE_PREFIX}' wineserver -k; rm -rf '${KUIMARU_WINE_PREFIX}' '${KUIMARU_WINE_PREFIX}.lock'")
set_tests_properties(wine_prefix_removal PROPERTIES FIXTURES_CLEANUP wine_prefix)

# The one test of a started program starts a shell script; the Windows start is tested with a
# Windows stand-in by tests/windows, in the real window.
set(KUIMARU_NOT_ON_WINDOWS "-LaunchSequence.TheAreaEntryFlashesItsRowThenStartsTheProgramAndTheRunEnds")
