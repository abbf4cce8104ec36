# Sourced by the test scripts, which run in stages:
#   timed NAME [--after STAGE]... COMMAND...
# runs one stage. A stage that fails is noted and the script goes on with the
# next one; a stage that comes after one that failed or was skipped is
# skipped. When ZABRO_STAGE_TIMES names a file (.ci/run sets it), the time each
# stage took is added to it.
#   runScript SCRIPT [ARGUMENTS...]
# runs another script of stages (scripts/test.sh runs scripts/test-windows.sh):
# its stages join this script's list, and the script itself is noted as
# failed when it ends with an error outside its stages.
#   endOfStages
# ends the script: lists the stages that failed or were skipped, and exits
# non-zero when one failed.

# The list is a file, shared with the scripts this one runs.
if [ -z "${ZABRO_STAGE_OUTCOMES:-}" ]; then
    ZABRO_STAGE_OUTCOMES=$(mktemp)
    export ZABRO_STAGE_OUTCOMES
    stageListOwner=$$
fi
stagesFailedHere=0

noteStageTime()
{
    if [ -n "${ZABRO_STAGE_TIMES:-}" ]; then
        printf '   %-32s %s\n' "$1" "$2" >>"$ZABRO_STAGE_TIMES"
    fi
}

noteFailure()
{
    echo "failed: $1" >>"$ZABRO_STAGE_OUTCOMES"
    stagesFailedHere=1
}

timed()
{
    local name=$1
    shift
    while [ "${1:-}" = --after ]; do
        if grep -qxF -e "failed: $2" -e "skipped: $2" "$ZABRO_STAGE_OUTCOMES"; then
            echo "== stage skipped: $name (after $2)" >&2
            echo "skipped: $name" >>"$ZABRO_STAGE_OUTCOMES"
            noteStageTime "$name" "skipped"
            return 0
        fi
        shift 2
    done

    local start=$SECONDS status=0
    "$@" || status=$?
    if [ "$status" -eq 0 ]; then
        noteStageTime "$name" "$(printf '%5d s' $((SECONDS - start)))"
    else
        echo "== stage failed: $name (exit status $status)" >&2
        noteFailure "$name"
        noteStageTime "$name" "$(printf '%5d s (failed)' $((SECONDS - start)))"
    fi
}

runScript()
{
    local failuresBefore
    failuresBefore=$(grep -c '^failed: ' "$ZABRO_STAGE_OUTCOMES" || :)
    if ! bash "$@"; then
        stagesFailedHere=1
        # Its failed stages say enough; an error outside them is noted here.
        [ "$(grep -c '^failed: ' "$ZABRO_STAGE_OUTCOMES" || :)" -gt "$failuresBefore" ] || noteFailure "$1"
    fi
}

endOfStages()
{
    local list=$ZABRO_STAGE_OUTCOMES
    if [ "${stageListOwner:-}" != $$ ]; then
        exit "$stagesFailedHere"
    fi

    if [ -s "$list" ]; then
        echo "== stages that did not pass"
        sed 's/^/   /' "$list"
    fi
    local status=0
    grep -q '^failed: ' "$list" && status=1
    rm -f "$list"
    exit "$status"
}
