#!/bin/bash
# Boots a small QEMU guest whose kernel has uhid, hid-generic and hidraw (or
# the modules RAVELIN_GUEST_MODULES names), runs a test program in it and
# passes its result on.
#   run-guest.sh CACHE WORK PROGRAM [FILE...]
# CACHE keeps the Debian kernel package between runs; WORK gets the initramfs
# and the guest's console log. PROGRAM and each FILE (libraries it loads at run
# time) go into the guest at their own absolute paths, with the libraries ldd
# lists for them. Exit 77 (skipped) only when QEMU is not installed.
set -euo pipefail
cache=$1 work=$2 program=$(readlink -f "$3")
shift 3
files=()
for file in "$@"; do files+=("$(readlink -f "$file")"); done

qemu=$(command -v qemu-system-x86_64 || true)
if [ -z "$qemu" ]; then
    echo "SKIPPED: qemu-system-x86_64 is not installed (scripts/install-deps installs it); the real-kernel HID test needs its guest."
    exit 77
fi
busybox=$(command -v busybox || true)
[ -n "$busybox" ] || { echo "run-guest: busybox (busybox-static) is not installed"; exit 1; }

# The kernel: one Debian kernel package, fetched once into the cache.
mkdir -p "$cache" "$work"
exec 9>"$cache/.lock"
flock 9
deb=$(ls "$cache"/linux-image-*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
    package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
    [ -n "$package" ] || { echo "run-guest: no kernel package found (run apt-get update)"; exit 1; }
    (cd "$cache" && apt-get download -q "$package" >/dev/null 2>&1) || { echo "run-guest: apt-get download $package failed"; exit 1; }
    deb=$(ls "$cache"/linux-image-*.deb | head -n 1)
fi
if [ ! -f "$cache/kernel/.unpacked" ]; then
    rm -rf "$cache/kernel"
    dpkg-deb -x "$deb" "$cache/kernel"
    touch "$cache/kernel/.unpacked"
fi
flock -u 9
vmlinuz=$(ls "$cache"/kernel/boot/vmlinuz-* | head -n 1)
drivers=$(ls -d "$cache"/kernel/lib/modules/*/kernel/drivers)
# The modules to load, in order: paths under drivers/, each followed by its
# parameters; the HID stack unless RAVELIN_GUEST_MODULES names others.
guest_modules=${RAVELIN_GUEST_MODULES:-"hid/hid.ko ignore_special_drivers=1 hid/uhid.ko hid/hid-generic.ko"}

# The initramfs: busybox, the modules, the program and its libraries.
root="$work/root"
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules}
cp "$busybox" "$root/bin/busybox"
for tool in sh mount insmod poweroff echo cat sleep ls; do ln -s busybox "$root/bin/$tool"; done
insmods=""
for word in $guest_modules; do
    case $word in
        *.ko)
            cp "$drivers/$word" "$root/modules/"
            insmods="$insmods${insmods:+ && }insmod /modules/$(basename "$word")" ;;
        *) insmods="$insmods $word" ;;
    esac
done
copy() {
    mkdir -p "$root$(dirname "$1")"
    cp -L "$1" "$root$1"
}
for file in "$program" "${files[@]}"; do
    copy "$file"
    for lib in $(ldd "$file" | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}'); do
        [ -e "$root$lib" ] || copy "$lib"
    done
done
cat > "$root/init" <<INIT
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
# With the HID stack, hid-generic takes every device, also those (like
# 05ac:024f) that a driver of their own would take on a full system; either
# leaves the hidraw node.
$insmods
cd /tmp
$program --gtest_color=no
echo "GUEST-RESULT \$?"
poweroff -f
INIT
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet) > "$work/initramfs.cpio"

log="$work/console.log"
start=$(date +%s)
set +e
timeout 240 "$qemu" -machine q35 -accel tcg -smp 2 -m 768 -nographic -no-reboot \
    -kernel "$vmlinuz" -initrd "$work/initramfs.cpio" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init" </dev/null >"$log" 2>&1
status=$?
set -e
tr -d '\r' <"$log" | sed -n '/Running main\|^\[/,$p' | grep -v '^\[ *[0-9]*\.[0-9]*\]' || true
echo "run-guest: guest ran $(( $(date +%s) - start )) s (qemu exit $status)"
result=$(tr -d '\r' <"$log" | awk '/^GUEST-RESULT/ {print $2}' | tail -n 1)
if [ -z "$result" ]; then
    echo "run-guest: the guest ended without a result; its console:"
    tail -n 40 "$log"
    exit 1
fi
exit "$result"
