#!/usr/bin/env bash
# Removes what scripts/install.sh installed for the current user: the plug-in
# bundles, the programs in ~/.local/bin, their manual pages, the menu entry,
# the icon, the example patterns and the example kits. Other folders are left
# in place (the user's own kits among them), as are the build and the demo
# rendering.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/user-files.sh

for row in "${plugin_bundles[@]}"; do
    IFS='|' read -r _ bundle <<<"$row"
    remove "$(bundle_folder "$bundle")/$(basename "$bundle")"
done

for row in "${programs[@]}"; do
    IFS='|' read -r _ _ name <<<"$row"
    remove "$bin_folder/$name"
done

for page in "${man_pages[@]}"; do
    remove "$man_folder/$(basename "$page")"
done

remove "$desktop_entry"
remove "$icon"
remove_examples
