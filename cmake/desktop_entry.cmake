# Writes the menu entry KUIMARU_ENTRY from KUIMARU_ENTRY_SOURCE with the program's absolute
# path KUIMARU_PROGRAM in TryExec and in every Exec, its desktop action's too. Run at install
# time, when the prefix is known.
#
# TryExec takes the path as a plain string. Exec takes it quoted, with `"`, `` ` ``, `$` and
# `\` escaped by a backslash; the entry's string escapes then double every backslash.
string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" quoted "${KUIMARU_PROGRAM}")
string(REPLACE "\\" "\\\\" quoted "\"${quoted}\"")
string(REPLACE "%" "%%" quoted "${quoted}")

file(READ "${KUIMARU_ENTRY_SOURCE}" text)
foreach(line IN ITEMS "TryExec=kuimaru\n" "Exec=kuimaru\n" "Exec=kuimaru --fullscreen\n")
  string(FIND "${text}" "\n${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${KUIMARU_ENTRY_SOURCE} has no line ${line}")
  endif()
endforeach()
string(REPLACE "\nTryExec=kuimaru\n" "\nTryExec=${KUIMARU_PROGRAM}\n" text "${text}")
# The entry's own Exec and its desktop action's.
string(REPLACE "\nExec=kuimaru" "\nExec=${quoted}" text "${text}")
file(WRITE "${KUIMARU_ENTRY}" "${text}")
