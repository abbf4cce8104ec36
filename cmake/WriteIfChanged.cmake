# zabro_write_if_changed(<file> <text>)
#
# Writes the text into the file only when the file does not already hold it,
# so that a new configure run does not make the build compile its users again.
function(zabro_write_if_changed file text)
    set(previous "")
    if(EXISTS "${file}")
        file(READ "${file}" previous)
    endif()
    if(NOT previous STREQUAL text)
        file(WRITE "${file}" "${text}")
    endif()
endfunction()
