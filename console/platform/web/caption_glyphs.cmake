# The web edition's glyph table holds only what the page can show: the one-column characters
# and the characters of the program's sources, which hold all its captions (caption_glyphs.py).
# The smaller hex file is made when the build is configured, and again whenever a source
# changes, and the glyph table is generated from it as from the whole one.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE kuimaru_caption_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/opening/*.cpp ${PROJECT_SOURCE_DIR}/opening/*.hpp
     ${PROJECT_SOURCE_DIR}/menu/*.cpp ${PROJECT_SOURCE_DIR}/menu/*.hpp
     ${PROJECT_SOURCE_DIR}/category/*.cpp ${PROJECT_SOURCE_DIR}/category/*.hpp
     ${PROJECT_SOURCE_DIR}/flow/*.cpp ${PROJECT_SOURCE_DIR}/flow/*.hpp
     ${PROJECT_SOURCE_DIR}/console/*.cpp ${PROJECT_SOURCE_DIR}/console/*.hpp)
set(kuimaru_caption_hex ${CMAKE_BINARY_DIR}/generated/caption_glyphs.hex)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/caption_glyphs.py ${KUIMARU_UNIFONT_HEX})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/caption_glyphs.py
                        ${KUIMARU_UNIFONT_HEX} ${kuimaru_caption_hex} ${kuimaru_caption_sources}
                RESULT_VARIABLE kuimaru_caption_result)
if(NOT kuimaru_caption_result EQUAL 0)
  message(FATAL_ERROR "cannot make the web edition's glyphs ${kuimaru_caption_hex}")
endif()
set(KUIMARU_UNIFONT_HEX ${kuimaru_caption_hex})
