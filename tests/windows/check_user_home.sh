#!/usr/bin/env bash
# What the Windows tests could leave in the user's home: Wine's menu builder
# writes menu entries, .desktop files, MIME types and icons there, and a
# prefix links its Desktop and Documents to the user's. The tests run with a
# home of their own; this lists the user's folders before the first test and
# finds them the same after the last.
#   check_user_home.sh record  <listing> <home> <data folder> <config folder>
#   check_user_home.sh compare <listing> <home> <data folder> <config folder>
set -euo pipefail

mode=$1 listing=$2 home=$3 data=$4 config=$5

folders=(
    "$data/applications" "$data/desktop-directories" "$data/icons" "$data/mime" "$data/wine"
    "$config/menus" "$home/Desktop" "$home/Documents" "$home/.wine"
)

list()
{
    for folder in "${folders[@]}"; do
        if [ -e "$folder" ]; then
            find "$folder" -printf '%p %s %T@\n'
        fi
    done | sort
}

case "$mode" in
    record)
        mkdir -p "$(dirname "$listing")"
        list >"$listing"
        echo "$(wc -l <"$listing") entries in the user's folders recorded" ;;
    compare)
        if ! changes=$(list | diff "$listing" -); then
            echo "FAIL: the tests changed the user's home:"
            echo "$changes" | head -n 40
            exit 1
        fi
        echo "the user's home is as it was ($(wc -l <"$listing") entries)" ;;
    *)
        echo "usage: $0 record|compare LISTING HOME DATA_FOLDER CONFIG_FOLDER" >&2
        exit 2 ;;
esac
