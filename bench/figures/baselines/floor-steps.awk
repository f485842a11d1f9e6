# The steps of a kuimaru trace as the floor program's table (floor_steps.h): its clears, colour
# changes, lines, boxes, ellipses, discs, fills, palette changes and prints; every other line
# draws nothing. A step is { kind, a, b, c, d, colour, aspect, text }.
#
#   awk -v out=floor_steps.h -f floor-steps.awk TRACE

function given(word) { return word == "-" ? -1 : word }
function step(kind, a, b, c, d, colour, aspect, text) {
  printf "    {%s, %s, %s, %s, %s, %s, %s, %s},\n", kind, a, b, c, d, colour, aspect, text > out
}

BEGIN { print "static const struct step floor_steps[] = {" > out }
$1 == "cls" { step("clear", 0, 0, 0, 0, $2, 0, 0) }
$1 == "color" { step("colours", 0, given($3), 0, 0, -1, 0, 0) }
$1 == "line" || $1 == "box" || $1 == "boxf" {
  step($1 == "line" ? "line" : $1 == "box" ? "box" : "filled_box", $2, $3, $4, $5, $6, 0, 0)
}
$1 == "ellipse" { step("ellipse", $2, $3, $4, 0, $5, $6, 0) }
$1 == "disc" { step("disc", $2, $3, $4, 0, $5, 1, 0) }
$1 == "paint" { step("fill", $2, $3, 0, 0, $4, 0, 0) }
$1 == "palette" { step("palette", $3, $4, $5, 0, $2, 0, 0) }
$1 == "print" {
  text = $0
  sub(/^print [0-9]+ [0-9]+ [0-9-]+ [0-9-]+ /, "", text)
  if (text !~ /^".*"$/ || text ~ /\\/) { print "floor-steps.awk: cannot take " $0 > "/dev/stderr"; exit 1 }
  step("print", $2, $3, 0, 0, $4, 0, text)
}
END { print "};" > out }
