# _zabro_replace_once(<textVar> <unmatchedVar> <anchor> <replacement>)
#
# Replaces the one occurrence of <anchor> in the variable <textVar>; when the
# anchor is missing or not unique, appends its first line to <unmatchedVar>.
function(_zabro_replace_once textVar unmatchedVar anchor replacement)
    string(FIND "${${textVar}}" "${anchor}" first)
    string(FIND "${${textVar}}" "${anchor}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        string(REGEX MATCH "[^\n]+" firstLine "${anchor}")
        string(STRIP "${firstLine}" firstLine)
        set(${unmatchedVar} "${${unmatchedVar}}[${firstLine}]" PARENT_SCOPE)
        return()
    endif()

    string(REPLACE "${anchor}" "${replacement}" replaced "${${textVar}}")
    set(${textVar} "${replaced}" PARENT_SCOPE)
endfunction()
