# Reads NEWS.md, the project's release notes, into the two forms the package carries: a Debian
# changelog and the <release> entries of the AppStream metadata. The newest release must be the
# project version, so a version cannot be raised without its notes.
#
# velmora_release_notes(NEWS_FILE
#     DEBIAN_PACKAGE name  DEBIAN_MAINTAINER "Name <address>"
#     CHANGELOG_VAR var    APPSTREAM_VAR var    EPOCH_VAR var)
# EPOCH_VAR receives the newest release's date in seconds since 1970, so that generated
# documents carry the release's date rather than the build's.

# The day of the week of a date, as the changelog's trailer line names it.
function(_velmora_weekday year month day out)
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    if(month LESS 3)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
    set(names Sun Mon Tue Wed Thu Fri Sat)
    list(GET names ${weekday} name)
    set(${out} ${name} PARENT_SCOPE)
endfunction()

function(_velmora_rfc2822_date iso out)
    string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _ "${iso}")
    set(year ${CMAKE_MATCH_1})
    # Leading zeros would make math() read octal-looking numbers as they are; strip them.
    math(EXPR month "1${CMAKE_MATCH_2} - 100")
    math(EXPR day "1${CMAKE_MATCH_3} - 100")
    _velmora_weekday(${year} ${month} ${day} weekday)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR index "${month} - 1")
    list(GET months ${index} month_name)
    set(${out} "${weekday}, ${CMAKE_MATCH_3} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
    _velmora_epoch(${year} ${month} ${day} epoch)
    set(${out}_epoch ${epoch} PARENT_SCOPE)
endfunction()

# Seconds from 1970-01-01 to the start of a day, for tools that date their output by
# SOURCE_DATE_EPOCH.
function(_velmora_epoch year month day out)
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
         "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR seconds "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
    set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(_velmora_xml_escape text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Closing an item or a release appends it to both outputs. Macros, so that they write the
# variables of velmora_release_notes itself.
macro(_velmora_end_item)
    if(NOT item STREQUAL "")
        string(REPLACE "\n" "\n    " wrapped "${item}")
        string(APPEND items "  * ${wrapped}\n")
        string(REPLACE "\n" " " joined "${item}")
        _velmora_xml_escape("${joined}" joined)
        string(APPEND xml_items "          <li>${joined}</li>\n")
        set(item "")
    endif()
endmacro()
macro(_velmora_end_release)
    _velmora_end_item()
    if(NOT release STREQUAL "")
        if(items STREQUAL "")
            message(FATAL_ERROR "${news_file}: release ${release} has no items")
        endif()
        if(NOT changelog STREQUAL "")
            string(APPEND changelog "\n")
        endif()
        string(APPEND changelog
            "${ARG_DEBIAN_PACKAGE} (${release}) unstable; urgency=medium\n\n${items}\n"
            " -- ${ARG_DEBIAN_MAINTAINER}  ${release_date_rfc2822}\n")
        string(APPEND appstream
            "    <release version=\"${release}\" date=\"${release_date}\">\n"
            "      <description>\n        <ul>\n${xml_items}        </ul>\n"
            "      </description>\n    </release>\n")
        set(items "")
        set(xml_items "")
    endif()
endmacro()


function(velmora_release_notes news_file)
    cmake_parse_arguments(ARG ""
        "DEBIAN_PACKAGE;DEBIAN_MAINTAINER;CHANGELOG_VAR;APPSTREAM_VAR;EPOCH_VAR" "" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${news_file}")
    file(READ "${news_file}" text)
    # Semicolons and brackets would split or join CMake's list items; they travel as markers.
    string(REPLACE ";" "{{semicolon}}" text "${text}")
    string(REPLACE "[" "{{open}}" text "${text}")
    string(REPLACE "]" "{{close}}" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")

    set(changelog "")
    set(appstream "")
    set(release "")      # version of the release being read
    set(item "")         # the item being read, its lines joined by newlines
    set(items "")        # the current release's items, as the changelog writes them
    set(xml_items "")
    set(newest "")
    set(number 0)

    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^## ")
            _velmora_end_release()
            if(NOT line MATCHES "^## ([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
                message(FATAL_ERROR "${news_file}:${number}: a release heading is "
                                    "`## VERSION (YYYY-MM-DD)`, not `${line}`")
            endif()
            set(release ${CMAKE_MATCH_1})
            set(release_date ${CMAKE_MATCH_3})
            _velmora_rfc2822_date(${release_date} release_date_rfc2822)
            if(newest STREQUAL "")
                set(newest ${release})
                set(newest_epoch ${release_date_rfc2822_epoch})
            endif()
        elseif(release STREQUAL "")
            # The preamble before the first release.
        elseif(line MATCHES "^- (.*)$")
            _velmora_end_item()
            set(item "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  +([^ ].*)$" AND NOT item STREQUAL "")
            string(APPEND item "\n${CMAKE_MATCH_1}")
        elseif(NOT line STREQUAL "")
            message(FATAL_ERROR "${news_file}:${number}: expected an item starting with `- ` "
                                "or its continuation indented by two spaces")
        endif()
    endforeach()
    _velmora_end_release()

    if(NOT newest STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "${news_file}: the newest release is '${newest}' but the project "
                            "version is ${PROJECT_VERSION}; add its release notes first")
    endif()
    foreach(output changelog appstream)
        string(REPLACE "{{semicolon}}" ";" ${output} "${${output}}")
        string(REPLACE "{{open}}" "[" ${output} "${${output}}")
        string(REPLACE "{{close}}" "]" ${output} "${${output}}")
    endforeach()
    string(REGEX REPLACE "\n$" "" appstream "${appstream}")
    set(${ARG_CHANGELOG_VAR} "${changelog}" PARENT_SCOPE)
    set(${ARG_APPSTREAM_VAR} "${appstream}" PARENT_SCOPE)
    set(${ARG_EPOCH_VAR} ${newest_epoch} PARENT_SCOPE)
endfunction()
