# Sourced by the test scripts: `timed NAME COMMAND...` runs the command and,
# when ZABRO_STAGE_TIMES names a file (.ci/run sets it), adds the time it took
# to that file.
timed()
{
    local name=$1 start=$SECONDS
    shift
    "$@"
    if [ -n "${ZABRO_STAGE_TIMES:-}" ]; then
        printf '   %-32s %5d s\n' "$name" $((SECONDS - start)) >>"$ZABRO_STAGE_TIMES"
    fi
}
