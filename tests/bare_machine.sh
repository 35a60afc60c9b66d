#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The quick start on a bare Debian 12: builds a minimal root file system with
# debootstrap, clones this repository's HEAD into it, into each user's home,
# and runs there what a new user runs, failing on any step that would need a
# hand:
#   1. ./demo as a user who is not root: it must name the packages to install
#      (without sudo, which a minimal Debian lacks) and build nothing;
#   2. ./demo as root;
#   3. ./test as root, in root's home (mode 700), where no other user may
#      reach the build tree: the tests that run the tool as another user
#      must get by without it;
#   4. with DEBS, a folder of the Debian packages (make deb): those packages
#      on a copy of the bare Debian taken before step 1, installed and
#      tested there by autopkgtest with the tests of debian/tests
#      (tests/debian_packages.sh).
# The machine's own apt sources and settings are copied in, so the packages
# come from where this machine's come from. Needs root (debootstrap, chroot,
# mounts).
#   tests/bare_machine.sh FOLDER [JOBS [DEBS]]
set -euo pipefail

folder=$(realpath -m "$1")
jobs=${2:-$(nproc)}
debs=${3:+$(realpath "$3")}
root=$folder/rootfs
packages_root=$folder/rootfs-packages
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

[[ $(id -u) -eq 0 ]] || { echo "bare_machine.sh: needs root (debootstrap, chroot and mounts)" >&2; exit 1; }

# Every mount below either root file system, deepest first.
mounts_below_root() {
  local top
  for top in "$root" "$packages_root"; do
    awk -v root="$top" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo
  done | sort -r
}
unmount_all() {
  local point
  while read -r point; do
    [[ -n $point ]] && { umount "$point" 2>/dev/null || umount -l "$point"; }
  done < <(mounts_below_root)
}
# The root file systems are removed only once nothing is mounted in them,
# and never across a file system border: /dev and /sys are the host's own.
remove_root() {
  unmount_all
  if [[ -n $(mounts_below_root) ]]; then
    echo "bare_machine.sh: $root or $packages_root still has mounts; not removing them" >&2
    return 1
  fi
  rm -rf --one-file-system "$root" "$packages_root"
}
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# debootstrap needs one mirror: the first of the machine's Debian entries.
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)[[:space:]]*$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
if [[ -z $mirror ]]; then
  mirror=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\/debian\)[[:space:]].*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
fi
[[ -n $mirror ]] || { echo "bare_machine.sh: no Debian mirror in /etc/apt/sources.list*" >&2; exit 1; }

elapsed() { printf '%d s' $((SECONDS - $1)); }

start=$SECONDS
remove_root
mkdir -p "$folder/logs"
echo "Building a minimal Debian 12 in $root"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$folder/logs/debootstrap.log" 2>&1; then
  tail -n 30 "$folder/logs/debootstrap.log" >&2
  exit 1
fi
echo "  $(elapsed $start), $(du -sh --one-file-system "$root" | cut -f1)"

# The machine's apt sources and settings in place of debootstrap's one line;
# the name server so that apt can reach them.
rm -f "$root/etc/apt/sources.list"
cp -a /etc/apt/sources.list.d/. "$root/etc/apt/sources.list.d/"
[[ -f /etc/apt/sources.list ]] && cp -a /etc/apt/sources.list "$root/etc/apt/"
cp -a /etc/apt/apt.conf.d/. "$root/etc/apt/apt.conf.d/"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The packages' machine is as bare as the quick start's.
[[ -z $debs ]] || cp -a --one-file-system "$root" "$packages_root"

mount_system() {
  mount -t proc proc "$1/proc"
  mount --rbind /dev "$1/dev"
  mount --make-rslave "$1/dev"
  mount -t sysfs sysfs "$1/sys"
}
mount_system "$root"

chroot "$root" useradd --create-home --uid 4321 newuser
git clone --quiet "$repo" "$root/home/newuser/textdes"
chroot "$root" chown -R newuser:newuser /home/newuser/textdes
chmod 700 "$root/root"
git clone --quiet "$repo" "$root/root/textdes"

# A login's environment, not this one's, in the user's clone.
in_root() {
  local user=$1
  shift
  local home=/root
  [[ $user == root ]] || home=/home/$user
  chroot "$root" /usr/bin/setpriv --reuid="$user" --regid="$user" --init-groups \
    /usr/bin/env -i HOME="$home" USER="$user" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=dumb /bin/bash -c "cd $home/textdes && $*"
}

echo "./demo as a user who is not root"
status=0
in_root newuser ./demo >"$folder/logs/demo-user.log" 2>&1 || status=$?
cat "$folder/logs/demo-user.log"
if [[ $status -eq 0 ]] || ! grep -q '^  apt-get .*install .*qtbase5-dev' "$folder/logs/demo-user.log" ||
  grep -q sudo "$folder/logs/demo-user.log" || [[ -e $root/home/newuser/textdes/build ]]; then
  echo "bare_machine.sh: ./demo as a user must name the apt-get line to run as root and build nothing" >&2
  exit 1
fi

packages_before=$(chroot "$root" dpkg-query -W -f='${Package}\n' | sort)
for step in demo test; do
  echo "./$step as root"
  step_start=$SECONDS
  if ! in_root root "./$step JOBS=$jobs" >"$folder/logs/$step.log" 2>&1; then
    tail -n 60 "$folder/logs/$step.log" >&2
    echo "bare_machine.sh: ./$step failed on a bare Debian 12 (log: $folder/logs/$step.log)" >&2
    exit 1
  fi
  packages_after=$(chroot "$root" dpkg-query -W -f='${Package}\n' | sort)
  added=$(comm -13 <(echo "$packages_before") <(echo "$packages_after") | wc -l)
  grep '^Installing ' "$folder/logs/$step.log" | sed 's/^/  /' || true
  echo "  passed in $(elapsed $step_start), $added packages installed"
  packages_before=$packages_after
done

if [[ -n $debs ]]; then
  echo "The packages of $debs on a bare Debian 12"
  step_start=$SECONDS
  mount_system "$packages_root"
  check=$packages_root/root/packages
  mkdir -p "$check/debs"
  cp "$debs"/*.deb "$debs"/*.dsc "$debs"/*.orig.tar.* "$debs"/*.debian.tar.* "$check/debs/"
  cp "$root/root/textdes/tests/debian_packages.sh" "$check/"
  before=$(chroot "$packages_root" dpkg-query -W -f='${Package}\n' | wc -l)
  if ! chroot "$packages_root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
    /bin/bash /root/packages/debian_packages.sh /root/packages/debs \
    >"$folder/logs/packages.log" 2>&1; then
    tail -n 40 "$folder/logs/packages.log" >&2
    echo "bare_machine.sh: the packages failed on a bare Debian 12 (log: $folder/logs/packages.log)" >&2
    exit 1
  fi
  after=$(chroot "$packages_root" dpkg-query -W -f='${Package}\n' | wc -l)
  grep -E '^  [a-z-]+ +(PASS|FAIL|SKIP)|^autopkgtest passed' "$folder/logs/packages.log" | sed 's/^/  /'
  echo "  passed in $(elapsed $step_start), $((after - before)) packages installed"
fi
echo "bare machine: ${debs:+the packages and }the quick start passed in $(elapsed $start) ($jobs jobs)"
