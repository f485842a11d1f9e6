# The Debian copyright file (machine-readable format 1.0), packaging/copyright.in filled from
# LICENSE and LICENSE.unifont so that each licence's text stands in one place.
#
#   kuimaru_write_copyright(<output file>)

# The text of <file> from the line that begins with <first words> to its end, in a
# copyright file's form: each line indented by one blank, empty lines as " .".
function(kuimaru_licence_body file first_words out)
  file(READ ${file} text)
  string(FIND "${text}" "${first_words}" start)
  if(start LESS 0)
    message(FATAL_ERROR "${file} has no line beginning with \"${first_words}\"")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  string(STRIP "${text}" text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(${out} " ${text}" PARENT_SCOPE)
endfunction()

# The "Copyright (C) ..." lines of <file>, as one Copyright field's value.
function(kuimaru_copyright_holders file out)
  file(STRINGS ${file} lines REGEX "^Copyright \\(C\\) ")
  list(TRANSFORM lines REPLACE "^Copyright \\(C\\) " "")
  list(JOIN lines "\n " holders)
  set(${out} "${holders}" PARENT_SCOPE)
endfunction()

function(kuimaru_write_copyright output)
  set(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  kuimaru_copyright_holders(${root}/LICENSE program_holders)
  kuimaru_licence_body(${root}/LICENSE "Permission is hereby granted" program_licence)
  kuimaru_copyright_holders(${root}/LICENSE.unifont glyph_holders)
  kuimaru_licence_body(${root}/LICENSE.unifont "This font is free software" glyph_licence)
  configure_file(${root}/packaging/copyright.in ${output} @ONLY)
endfunction()
