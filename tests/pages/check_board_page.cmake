# The board page as the program loads it must stand on its own: it is given
# to the web view as text, with no base address, so a piece left out or a file
# it points to would be missing without a word.
#
#   cmake [-DPAGE_FILE=<built main.html>] -P check_board_page.cmake
#
# Without PAGE_FILE the page is put together from the source first.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED PAGE_FILE)
  set(PAGE_FILE "${CMAKE_CURRENT_BINARY_DIR}/board-page-check.html")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${PAGE_FILE}
    -P ${CMAKE_CURRENT_LIST_DIR}/../../cmake/inline_page.cmake RESULT_VARIABLE _failed)
  if(_failed)
    message(FATAL_ERROR "the board page could not be put together")
  endif()
endif()
if(NOT EXISTS "${PAGE_FILE}")
  message(FATAL_ERROR "${PAGE_FILE}: no page")
endif()
file(READ "${PAGE_FILE}" _page)
string(TOLOWER "${_page}" _lower)
set(_faults "")

string(FIND "${_page}" "@include" _at)
if(NOT _at EQUAL -1)
  string(APPEND _faults "\n  an include marker was left in the page")
endif()
string(FIND "${_lower}" "@import" _at)
if(NOT _at EQUAL -1)
  string(APPEND _faults "\n  @import pulls in a style sheet from outside")
endif()

# Addresses in tags and style sheets: only a place in the page itself (#id)
# or data: is there without a fetch. ";" is read as "," so a match stays one
# list item.
string(REPLACE ";" "," _scan "${_lower}")
set(_space "[ \t\r\n]*")
string(REGEX MATCHALL "<[a-z][^<>]*>" _tags "${_scan}")
set(_refs "")
foreach(_tag IN LISTS _tags)
  string(REGEX MATCHALL "[ \t\r\n](srcset|src|href|xlink:href)${_space}=${_space}(\"[^\"]*\"|'[^']*'|[^ \t\r\n>]+)"
    _attributes "${_tag}")
  list(APPEND _refs ${_attributes})
endforeach()
string(REGEX MATCHALL "url${_space}\\(${_space}[^) \t\r\n]*" _urls "${_scan}")
foreach(_ref IN LISTS _refs _urls)
  string(REGEX REPLACE "^[ \t\r\n]*[a-z:]+${_space}[=(]${_space}[\"']?" "" _target "${_ref}")
  if(NOT _target MATCHES "^(#|data:)")
    string(STRIP "${_ref}" _ref)
    string(APPEND _faults "\n  '${_ref}' points outside the page")
  endif()
endforeach()

# The page itself forbids loads from outside it, whatever view shows it.
if(NOT _lower MATCHES "<meta http-equiv=\"content-security-policy\" content=\"default-src 'none'")
  string(APPEND _faults "\n  no Content-Security-Policy with default-src 'none' heads the page")
endif()

# What the program fills in, and nothing else that looks like it.
string(FIND "${_page}" "{{GROUPS_JSON}}" _at)
if(_at EQUAL -1)
  string(APPEND _faults "\n  {{GROUPS_JSON}} is missing: the board would stay empty")
endif()
string(REGEX MATCHALL "{{[A-Za-z0-9_ ]*}}" _placeholders "${_page}")
foreach(_placeholder IN LISTS _placeholders)
  if(NOT _placeholder STREQUAL "{{GROUPS_JSON}}" AND NOT _placeholder STREQUAL "{{LINK_LISTS}}")
    string(APPEND _faults "\n  ${_placeholder} is not filled by the program")
  endif()
endforeach()

if(NOT _faults STREQUAL "")
  message(FATAL_ERROR "${PAGE_FILE}:${_faults}")
endif()
message(STATUS "${PAGE_FILE}: self-contained")
