# Sourced by the test scripts: require_tools TOOL... ends the script through its
# fail function at the first tool that is not on PATH, naming the Debian package
# that holds it. Tools Debian keeps in /usr/sbin are found there too, since that
# directory is not on a plain user's PATH.

# The Debian package of each tool the tests run.
tool_package() {
    case $1 in
    Xvfb) echo xvfb ;;
    xdotool) echo xdotool ;;
    xwininfo | xprop) echo x11-utils ;;
    xwd) echo x11-apps ;;
    import | convert | compare | identify) echo imagemagick ;;
    openbox) echo openbox ;;
    desktop-file-validate) echo desktop-file-utils ;;
    update-mime-database) echo shared-mime-info ;;
    gio) echo libglib2.0-bin ;;
    dpkg-deb) echo dpkg ;;
    dpkg-shlibdeps) echo dpkg-dev ;;
    objdump) echo binutils ;;
    file) echo file ;;
    cmake | cpack | ctest) echo cmake ;;
    groff) echo groff-base ;;
    lintian) echo lintian ;;
    appstreamcli) echo appstream ;;
    weston | weston-info | weston-screenshooter) echo weston ;;
    cupsd | lpadmin | lpstat | lp) echo cups ;;
    pdftotext) echo poppler-utils ;;
    *) return 1 ;;
    esac
}

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 && continue
        if [ -x "/usr/sbin/$tool" ]; then
            PATH=$PATH:/usr/sbin
            continue
        fi
        local package
        if package=$(tool_package "$tool"); then
            fail "$tool is missing (Debian package $package; scripts/install-deps.sh installs it)"
        fi
        fail "$tool is missing (scripts/install-deps.sh installs it)"
    done
}
