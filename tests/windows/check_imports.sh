#!/usr/bin/env bash
# Every Windows binary (programs and VST3 bundles) imports only DLLs that come
# with Windows: no MinGW runtime, libstdc++, threads or zlib DLL.
#   check_imports.sh <binary or .vst3 bundle>...
set -uo pipefail

# The DLLs every Windows 10 and 11 installation has.
system_dlls='^(advapi32|comdlg32|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32|dsound|comctl32|crypt32|rpcrt4|setupapi|uxtheme|dwmapi|opengl32|bcrypt|secur32|iphlpapi|netapi32|winspool\.drv|avrt|mfplat|cfgmgr32|hid|userenv|api-ms-win-[a-z0-9-]+)\.dll$'

status=0
for argument in "$@"; do
    if [ -d "$argument" ]; then
        binary="$argument/Contents/x86_64-win/$(basename "$argument")"
    else
        binary=$argument
    fi
    [ -f "$binary" ] || { echo "FAIL: no binary at $binary"; status=1; continue; }

    imports=$(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print $3 }' | sort -u)
    [ -n "$imports" ] || { echo "FAIL: $binary imports nothing (not a Windows binary?)"; status=1; continue; }

    echo "$(basename "$binary"): $(echo "$imports" | tr '\n' ' ')"
    while read -r dll; do
        if ! echo "$dll" | tr '[:upper:]' '[:lower:]' | grep -Eq "$system_dlls"; then
            echo "FAIL: $(basename "$binary") imports $dll, which Windows does not provide"
            status=1
        fi
    done <<<"$imports"
done

exit $status
