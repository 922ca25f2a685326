# Builds the one self-contained page the program loads from a skeleton and
# the style and script files beside it. The web view gets the page as text,
# with no base address, so nothing can be fetched at run time.
#
#   cmake -DOUT=<page> [-DPAGE=<skeleton>] -P cmake/inline_page.cmake
#
# PAGE defaults to resources/board/page.html. A line that is exactly
#   /*@include name*/
# is replaced by the whole text of the file "name" in the skeleton's folder,
# in the order the lines appear. Nothing else is touched, so placeholders the
# program fills ({{GROUPS_JSON}}) stay as they are in the skeleton.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED PAGE)
  set(PAGE "${CMAKE_CURRENT_LIST_DIR}/../resources/board/page.html")
endif()
if(NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DOUT=<page> [-DPAGE=<skeleton>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "${PAGE}: no such skeleton")
endif()
get_filename_component(_dir "${PAGE}" DIRECTORY)

set(_open "/*@include ")
string(LENGTH "${_open}" _open_length)
set(_close "*/\n")

# Only string operations below: the text is full of ";" and "[", which
# list operations would take apart.
file(READ "${PAGE}" _rest)
set(_out "")
set(_names "")
while(TRUE)
  string(FIND "${_rest}" "${_open}" _at)
  if(_at EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${_rest}" 0 ${_at} _before)
  string(SUBSTRING "${_rest}" ${_at} -1 _rest)
  if(NOT _before STREQUAL "" AND NOT _before MATCHES "\n$")
    message(FATAL_ERROR "${PAGE}: an include marker must stand alone on its line")
  endif()
  string(FIND "${_rest}" "${_close}" _end)
  string(FIND "${_rest}" "\n" _eol)
  if(_end EQUAL -1 OR NOT _end LESS _eol)
    message(FATAL_ERROR "${PAGE}: an include marker must stand alone on its line")
  endif()
  math(EXPR _name_length "${_end} - ${_open_length}")
  string(SUBSTRING "${_rest}" ${_open_length} ${_name_length} _name)
  # a plain file name: the pieces stay in the skeleton's folder
  if(NOT _name MATCHES "^[A-Za-z0-9_-]+\\.(css|js)$")
    message(FATAL_ERROR "${PAGE}: '${_name}' is not the name of a .css or .js file beside it")
  endif()
  if(NOT EXISTS "${_dir}/${_name}")
    message(FATAL_ERROR "${PAGE}: ${_dir}/${_name} is missing")
  endif()
  string(FIND "${_names}" "|${_name}|" _seen)
  if(NOT _seen EQUAL -1)
    message(FATAL_ERROR "${PAGE}: ${_name} is included twice")
  endif()
  string(APPEND _names "|${_name}|")

  file(READ "${_dir}/${_name}" _text)
  if(NOT _text MATCHES "\n$")
    message(FATAL_ERROR "${_dir}/${_name}: empty, or its last line has no end")
  endif()
  # A piece is inserted as it is: it must not look like a marker or a
  # placeholder, nor close the element it sits in.
  string(FIND "${_text}" "@include" _marker)
  if(NOT _marker EQUAL -1)
    message(FATAL_ERROR "${_dir}/${_name}: pieces are not scanned for includes; remove '@include'")
  endif()
  if(_text MATCHES "{{[A-Za-z0-9_ ]*}}")
    message(FATAL_ERROR "${_dir}/${_name}: '${CMAKE_MATCH_0}' would be taken for a placeholder of the program")
  endif()
  string(TOLOWER "${_text}" _lower)
  if(_name MATCHES "\\.js$")
    set(_element "</script")
  else()
    set(_element "</style")
  endif()
  string(FIND "${_lower}" "${_element}" _closes)
  if(NOT _closes EQUAL -1)
    message(FATAL_ERROR "${_dir}/${_name}: '${_element}' would end the element it is inlined into")
  endif()

  string(APPEND _out "${_before}${_text}")
  math(EXPR _after "${_end} + 3")
  string(SUBSTRING "${_rest}" ${_after} -1 _rest)
endwhile()
string(APPEND _out "${_rest}")

file(WRITE "${OUT}" "${_out}")
