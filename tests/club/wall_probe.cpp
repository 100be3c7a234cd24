// Built by the tests ClubCannotInclude_*, one per header named in
// CLUB_WALL_HEADER (CMakeLists.txt beside it), as a source of the club is.
#include CLUB_WALL_HEADER
