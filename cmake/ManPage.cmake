# Turns one scdoc page into the gzip-compressed roff page that is installed.
#   cmake -DSCDOC=… -DSOURCE=page.1.scd -DOUTPUT=dir/page.1.gz [-DLANGUAGE=ja] -P ManPage.cmake
# Run with SOURCE_DATE_EPOCH set, so the page is dated by its release, not by the build.

execute_process(COMMAND "${SCDOC}" INPUT_FILE "${SOURCE}" OUTPUT_VARIABLE roff
                RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "scdoc could not read ${SOURCE}: ${problem}")
endif()

# No word is hyphenated: a command or a name split across lines could not be copied whole.
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" roff "${roff}")

if(LANGUAGE STREQUAL "ja")
    # groff breaks lines only at spaces unless its Japanese rules are loaded; with them a
    # paragraph written on one line wraps between any two characters, as Japanese text does.
    string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.mso ja.tmac\n" roff "${roff}")
endif()

string(REGEX REPLACE "\\.gz$" "" roff_file "${OUTPUT}")
file(WRITE "${roff_file}" "${roff}")
# -n: no name or time stamp in the header, so the same page gives the same bytes.
execute_process(COMMAND gzip -9nf "${roff_file}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${roff_file}")
endif()
