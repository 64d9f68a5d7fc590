#!/usr/bin/env bash
# Checks Debian packages built for another architecture: each says that architecture, its
# dependencies were worked out from the target's libraries, every program and module in it is
# code for that architecture, and on a 32-bit target the code asks the C library only for its
# 64-bit times (Debian 12's armhf still defaults to a 32-bit time_t, which ends in 2038).
#
# Usage: check_packages.sh ARCH PACKAGE.deb...
set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 ARCH PACKAGE.deb..." >&2
    exit 2
fi
arch=$1
shift
case $arch in
arm64) machine=AArch64 ;;
armhf) machine=ARM ;;
*) machine=Advanced\ Micro\ Devices\ X86-64 ;;
esac
# What the C library offers with a time_t, a struct timespec or a struct stat in it; built with
# 64-bit times, a program imports the __*64 forms of these instead.
time_functions='^(time|stime|mktime|timegm|timelocal|difftime|ctime|ctime_r|localtime|localtime_r|gmtime|gmtime_r|clock_gettime|clock_settime|clock_getres|clock_nanosleep|nanosleep|gettimeofday|settimeofday|utime|utimes|futimes|futimens|utimensat|stat|fstat|lstat|fstatat|stat64|fstat64|lstat64|fstatat64|__xstat|__fxstat|__lxstat|__xstat64|__fxstat64|__lxstat64|select|pselect|ppoll|timerfd_settime|timerfd_gettime|timer_settime|timer_gettime|sigtimedwait|mq_timedsend|mq_timedreceive|sem_timedwait|pthread_cond_timedwait|pthread_mutex_timedlock|recvmmsg|semtimedop)$'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for deb in "$@"; do
    name=$(basename "$deb")
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
        fail "$name is for '$(dpkg-deb -f "$deb" Architecture)', not $arch"
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends" && grep -q 'libqt6core6 (>= ' <<<"$depends" ||
        fail "$name: no versioned libc6 and libqt6core6 among its dependencies: $depends"
    tree=$work/${name%.deb}
    dpkg-deb -x "$deb" "$tree"
    elves=0
    while IFS= read -r file; do
        header=$(readelf -h "$file" 2>/dev/null) || continue
        elves=$((elves + 1))
        grep -qE "Machine: +$machine\$" <<<"$header" ||
            fail "$name: ${file#"$tree"} is not $arch code: $(grep Machine: <<<"$header")"
        if grep -qE 'Class: +ELF32' <<<"$header"; then
            old=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' |
                grep -E "$time_functions")
            [ -z "$old" ] || fail "$name: ${file#"$tree"} uses 32-bit times: $(echo $old)"
        fi
    done < <(find "$tree" -type f)
    [ $elves -gt 0 ] || fail "$name holds no program"
    echo "$name: $(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" Installed-Size) KiB; depends: $depends"
done

if [ $failures -ne 0 ]; then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "the packages are $arch packages"
