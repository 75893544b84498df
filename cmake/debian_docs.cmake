# Makes the two files Debian's policy asks every package to carry in
# usr/share/doc/tailpack, from the project's own files, so that they never
# drift apart:
#   copyright  LICENSE in the machine-readable copyright format 1.0
#   changelog  CHANGELOG.md (Keep a Changelog) in Debian's changelog format
#
#   cmake -DCHANGELOG=CHANGELOG.md -DLICENSE=LICENSE -DVERSION=1.0.0
#         "-DMAINTAINER=Name <address>" -DOUTPUT_DIR=dir -P debian_docs.cmake
#
# Each released section of CHANGELOG.md ("## [1.0.0] - 2026-12-22") becomes
# one entry, newest first; "## [Unreleased]" is left out. The newest released
# version must be VERSION, the version being packaged: otherwise the package
# would say one version and its changelog another, and the build stops.
#
# CMake lists split on ";" and group on "[...]", both of which a changelog
# may hold, so the text is worked on with those characters (and "\") stood
# in for by control characters, and put back only when a line is written.
cmake_minimum_required(VERSION 3.25)

foreach(required CHANGELOG LICENSE VERSION MAINTAINER OUTPUT_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "debian_docs.cmake: -D${required}=... is missing")
  endif()
endforeach()

string(ASCII 1 kSemicolon)
string(ASCII 2 kOpenBracket)
string(ASCII 3 kCloseBracket)
string(ASCII 4 kBackslash)

# Text to a list of lines, each safe as a list element.
function(split_lines text out)
  string(REPLACE "\\" "${kBackslash}" text "${text}")
  string(REPLACE ";" "${kSemicolon}" text "${text}")
  string(REPLACE "[" "${kOpenBracket}" text "${text}")
  string(REPLACE "]" "${kCloseBracket}" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# A line as it is written: the characters put back, then a newline.
function(append_line var line)
  string(REPLACE "${kBackslash}" "\\" line "${line}")
  string(REPLACE "${kSemicolon}" ";" line "${line}")
  string(REPLACE "${kOpenBracket}" "[" line "${line}")
  string(REPLACE "${kCloseBracket}" "]" line "${line}")
  string(REGEX REPLACE " +$" "" line "${line}")
  set(${var} "${${var}}${line}\n" PARENT_SCOPE)
endfunction()

# Fills lines of at most 78 characters: the first begins with first_prefix,
# the others with next_prefix. A word longer than a line stands alone.
function(append_wrapped var first_prefix next_prefix text)
  set(result "${${var}}")
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(line "${first_prefix}")
  set(line_has_word FALSE)
  foreach(word IN LISTS words)
    if(word STREQUAL "")
      continue()
    endif()
    if(line_has_word)
      set(candidate "${line} ${word}")
    else()
      set(candidate "${line}${word}")
    endif()
    string(LENGTH "${candidate}" candidate_length)
    if(line_has_word AND candidate_length GREATER 78)
      append_line(result "${line}")
      set(line "${next_prefix}${word}")
    else()
      set(line "${candidate}")
    endif()
    set(line_has_word TRUE)
  endforeach()
  if(line_has_word)
    append_line(result "${line}")
  endif()
  set(${var} "${result}" PARENT_SCOPE)
endfunction()

# 2026-12-22 as Debian's changelog dates it: "Tue, 22 Dec 2026 00:00:00 +0000".
function(debian_date iso out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "CHANGELOG.md: '${iso}' is not a date of the form YYYY-MM-DD")
  endif()
  set(year_text "${CMAKE_MATCH_1}")
  set(month_text "${CMAKE_MATCH_2}")
  set(day_text "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "^0+" "" year "${year_text}")
  string(REGEX REPLACE "^0" "" month "${month_text}")
  string(REGEX REPLACE "^0" "" day "${day_text}")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "CHANGELOG.md: '${iso}' is not a date")
  endif()
  # Sakamoto's rule for the day of the week, 0 for Sunday.
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR month_index "${month} - 1")
  list(GET month_offsets ${month_index} month_offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${month_offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${month_index} month_name)
  set(${out} "${weekday_name}, ${day_text} ${month_name} ${year_text} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# ---- changelog

file(READ "${CHANGELOG}" changelog_text)
split_lines("${changelog_text}" changelog_lines)
# The end of the list closes the last section.
list(APPEND changelog_lines "## ${kOpenBracket}end${kCloseBracket}")

set(debian_changelog "")
set(in_release FALSE)   # inside a released version's section
set(release_count 0)
set(entry "")           # the current entry's lines
set(item "")            # the list item being gathered, until it is written
set(have_heading FALSE)

macro(finish_item)
  if(NOT item STREQUAL "")
    # The entries are plain text: Markdown's code marks go.
    string(REPLACE "`" "" item "${item}")
    if(have_heading)
      append_wrapped(entry "    - " "      " "${item}")
    else()
      append_wrapped(entry "  * " "    " "${item}")
    endif()
    set(item "")
  endif()
endmacro()

macro(finish_release)
  finish_item()
  if(in_release)
    if(entry STREQUAL "")
      message(FATAL_ERROR "CHANGELOG.md: version ${release_version} lists no changes")
    endif()
    if(release_count GREATER 1)
      string(APPEND debian_changelog "\n")
    endif()
    string(APPEND debian_changelog "tailpack (${release_version}) unstable; urgency=medium\n\n")
    string(APPEND debian_changelog "${entry}\n")
    string(APPEND debian_changelog " -- ${MAINTAINER}  ${release_date}\n")
  endif()
  set(entry "")
  set(in_release FALSE)
  set(have_heading FALSE)
endmacro()

foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ")
    finish_release()
    if(line MATCHES "^## ${kOpenBracket}([0-9]+\\.[0-9]+\\.[0-9]+)${kCloseBracket} - ([0-9-]+)$")
      set(release_version "${CMAKE_MATCH_1}")
      debian_date("${CMAKE_MATCH_2}" release_date)
      math(EXPR release_count "${release_count} + 1")
      if(release_count EQUAL 1 AND NOT release_version STREQUAL VERSION)
        message(FATAL_ERROR "CHANGELOG.md: its newest version is ${release_version}, but "
          "this is version ${VERSION}: give it a section \"## [${VERSION}] - YYYY-MM-DD\" "
          "above the older ones")
      endif()
      set(in_release TRUE)
    elseif(NOT line MATCHES "^## ${kOpenBracket}(Unreleased|end)${kCloseBracket}$")
      string(REPLACE "${kOpenBracket}" "[" shown "${line}")
      string(REPLACE "${kCloseBracket}" "]" shown "${shown}")
      message(FATAL_ERROR "CHANGELOG.md: '${shown}' is neither \"## [Unreleased]\" "
        "nor \"## [X.Y.Z] - YYYY-MM-DD\"")
    endif()
  elseif(NOT in_release)
    continue()
  elseif(line MATCHES "^### (.+)$")
    finish_item()
    string(REPLACE "`" "" heading "${CMAKE_MATCH_1}")
    append_line(entry "  * ${heading}:")
    set(have_heading TRUE)
  elseif(line MATCHES "^[-*] (.*)$")
    finish_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]+(.*)$" AND NOT item STREQUAL "")
    string(APPEND item " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*$")
    finish_item()
  else()
    # Plain text between items: a paragraph of its own.
    finish_item()
    set(item "${line}")
  endif()
endforeach()

if(release_count EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md: no released version (\"## [${VERSION}] - YYYY-MM-DD\")")
endif()
file(WRITE "${OUTPUT_DIR}/changelog" "${debian_changelog}")

# ---- copyright

file(READ "${LICENSE}" license_text)
if(NOT license_text MATCHES "^Copyright \\(c\\) ([0-9][^\n]*)\n")
  message(FATAL_ERROR "LICENSE: its first line is not \"Copyright (c) YEAR HOLDER\"")
endif()
set(copyright_holder "${CMAKE_MATCH_1}")
# The licence itself follows the copyright line and the blank line after it.
string(FIND "${license_text}" "\n" copyright_line_end)
math(EXPR license_start "${copyright_line_end} + 1")
string(SUBSTRING "${license_text}" ${license_start} -1 license_body)
string(STRIP "${license_body}" license_body)
split_lines("${license_body}" license_lines)
set(copyright "")
append_line(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
append_line(copyright "Upstream-Name: tailpack")
append_line(copyright "")
append_line(copyright "Files: *")
append_line(copyright "Copyright: ${copyright_holder}")
append_line(copyright "License: Zlib")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^[ \t]*$")
    append_line(copyright " .")
  else()
    append_line(copyright " ${line}")
  endif()
endforeach()
file(WRITE "${OUTPUT_DIR}/copyright" "${copyright}")
