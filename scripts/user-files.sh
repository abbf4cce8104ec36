# What scripts/install.sh installs for the current user and scripts/uninstall.sh
# removes again (sourced by both).

# The plug-in bundles: the CMake target that builds one | the bundle in build/release.
# Each is installed into ~/.vst3 or ~/.lv2.
plugin_bundles=(
    "Zabro_VST3|Zabro_artefacts/Release/VST3/OSK ZABRO.vst3"
    "Zabro_LV2|Zabro_artefacts/Release/LV2/OSK ZABRO.lv2"
    "ZabroMulti_VST3|ZabroMulti_artefacts/Release/VST3/OSK ZABRO Multi.vst3"
    "ZabroMulti_LV2|ZabroMulti_artefacts/Release/LV2/OSK ZABRO Multi.lv2"
)

# The programs: the CMake target | the program in build/release | its name in ~/.local/bin.
programs=(
    "Zabro_Standalone|Zabro_artefacts/Release/Standalone/OSK ZABRO|osk-zabro"
    "zabro-render|tools/render/zabro-render|zabro-render"
)

# The manual pages: the CMake target that makes them, and the pages in
# build/release. They go where man looks for the pages of programs in
# ~/.local/bin (when that folder is on the PATH).
man_pages_target=zabro_man_pages
man_pages=(man/osk-zabro.1.gz man/zabro-render.1.gz)
man_folder=$HOME/.local/share/man/man1

app_id=com.oskaudio.Zabro
bin_folder=$HOME/.local/bin
data_folder=${XDG_DATA_HOME:-$HOME/.local/share}
desktop_entry=$data_folder/applications/$app_id.desktop
# The example patterns, where the app in ~/.local/bin looks for them
# (../share/osk-zabro/patterns from its folder, whatever XDG_DATA_HOME says).
pattern_folder=$HOME/.local/share/osk-zabro/patterns
# The example kits, in the first folder where both plug-ins and the app look
# for them ($XDG_DATA_HOME/osk-zabro/example-kits). The user's own kits are
# kept beside it, in osk-zabro/kits, which neither script touches.
kit_folder=$data_folder/osk-zabro/example-kits
icon=$data_folder/icons/hicolor/scalable/apps/$app_id.svg

bundle_folder()
{
    case $1 in
        *.vst3) echo "$HOME/.vst3" ;;
        *.lv2) echo "$HOME/.lv2" ;;
        *) echo "unknown kind of bundle: $1" >&2; return 1 ;;
    esac
}

# Installs the example patterns and kits of the source tree (the current
# folder); remove_examples removes exactly those files again, then their
# folders and the osk-zabro folder when nothing else is left in them.
install_examples()
{
    mkdir -p "$pattern_folder" "$kit_folder"
    install -m 644 patterns/*.zabropat "$pattern_folder/"
    echo "Installed: the example patterns in $pattern_folder"
    install -m 644 kits/*.zabrokit "$kit_folder/"
    echo "Installed: the example kits in $kit_folder"
}

remove_examples()
{
    local file
    for file in patterns/*.zabropat; do
        remove "$pattern_folder/$(basename "$file")"
    done
    for file in kits/*.zabrokit; do
        remove "$kit_folder/$(basename "$file")"
    done
    rmdir "$pattern_folder" "$kit_folder" 2>/dev/null || true
    rmdir "$(dirname "$pattern_folder")" "$(dirname "$kit_folder")" 2>/dev/null || true
}

remove()
{
    if [ -e "$1" ]; then
        rm -rf "${1:?}"
        echo "Removed: $1"
    fi
}
