#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cli_transcript.sh [PROGRAM]
#
# Runs the command line of PROGRAM (default: the test build's dravelon) through
# a table of invocations: every switch with its success and failure paths, on
# two loop devices and scratch files. For each it prints the command, the exit
# code, standard output and standard error, and where an operation changed a
# disk or made a file, an outside check of the result (cmp, sizes).
#
# The output is made to compare between two runs and two builds: temporary
# paths, loop devices and drive numbers become placeholders, progress lines
# keep their status only, and --list-drives shows only the drives made here.
# Save it before a change to the command line and diff it afterwards.
#
# Needs root (loop devices, a small tmpfs). Attaches and detaches only its own
# devices. Not part of ctest: a tool for reviewing the command line.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/test/dravelon/dravelon}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (loop devices)" >&2; exit 2; }

tmp=$(mktemp -d)
loops=()
mounted=
cleanup() {
    [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
    for loop in "${loops[@]}"; do
        losetup -d "$loop" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

export LC_ALL=C
export XDG_CONFIG_HOME=$tmp/config
config="$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini"
mkdir -p "$(dirname "$config")"

# settings KEY=VALUE...: the settings file holds these values, no sounds, and
# the defaults for everything else. A key is "Group/Name".
settings() {
    {
        echo "[Settings]"
        echo "Application\\PlaySound=0"
        local pair key value
        for pair in "$@"; do
            key=${pair%%=*} value=${pair#*=}
            echo "${key%%/*}\\${key#*/}=$value" | sed 's/ /%20/g'
        done
    } >"$config"
}

# A disk of 4 MiB: a partition table with one FAT32 (LBA) partition over
# sectors 2048-4095, patterned text and zeros, so that every codec has both.
make_disk() {
    local file=$1
    head -c $((8192 * 512)) /dev/zero >"$file"
    head -c $((3000 * 512)) < <(yes "Dravelon transcript sector data 0123456789abcdef") |
        dd of="$file" bs=512 seek=1 conv=notrunc status=none
    head -c $((1024 * 512)) < <(yes "upper region") | dd of="$file" bs=512 seek=5000 conv=notrunc status=none
    # Entry 1: active, type 0x0C, start 2048, 2048 sectors; then the signature.
    printf '\x80\x00\x00\x00\x0c\x00\x00\x00\x00\x08\x00\x00\x00\x08\x00\x00' |
        dd of="$file" bs=1 seek=446 conv=notrunc status=none
    printf '\x55\xaa' | dd of="$file" bs=1 seek=510 conv=notrunc status=none
}

# attach NAME FILE: attaches a loop device to FILE with its partitions and
# keeps its path in NAME; a kernel that does not read partition tables itself
# is told them.
attach() {
    local loop
    loop=$(losetup -f --show -P "$2")
    loops+=("$loop")
    printf -v "$1" '%s' "$loop"
    sleep 0.2
    [ -e "${loop}p1" ] || partx -a "$loop" 2>/dev/null || true
}

make_disk "$tmp/a.disk"
head -c $((8192 * 512)) /dev/zero >"$tmp/b.disk"
head -c $((1024 * 512)) /dev/zero >"$tmp/c.disk"
attach A "$tmp/a.disk"
attach B "$tmp/b.disk"
attach C "$tmp/c.disk"
mkdir -p "$tmp/work" "$tmp/small"
mount -t tmpfs -o size=1m dravelon-transcript "$tmp/small"
mounted=$tmp/small
cd "$tmp/work"
W=$tmp/work

# The numbers of the loop devices in the physical drive enumeration.
number_of() {
    "$program" --list-drives 2>/dev/null |
        awk -v dev="$1" '$1 == dev' | grep -o 'PhysicalDrive[0-9]*' | sed 's/PhysicalDrive//' | head -n 1
}
# Other loop devices come and go on a shared machine and shift the numbers:
# they are taken just before they are used.
take_numbers() {
    NA=$(number_of "$A") NB=$(number_of "$B") NC=$(number_of "$C")
}

# Placeholders for what differs between runs; progress lines reduced to their
# status, repeats of one status dropped.
normalise() {
    perl -pe '
        BEGIN {
            @names = (["'"$program"'", "<PROGRAM>"], ["'"$tmp"'", "<TMP>"]);
            $n = 0;
            for my $loop ("'"$A"'", "'"$B"'", "'"$C"'") {
                (my $kernel = $loop) =~ s#^/dev/##;
                push @names, [$kernel, "<" . ("loopA", "loopB", "loopC")[$n++] . ">"];
            }
        }
        for my $pair (@names) {
            my ($from, $to) = @$pair;
            s/(?<![0-9A-Za-z])\Q$from\E(?![0-9])/$to/g;
        }
        s/^(Completed: \S+ \S+) in \S+ \(.*\)\.$/$1 in <TIME> (<SPEED>)./;
        s/^((?:Preparing\.\.\.|Finishing\.\.\.|Reading from |Writing to |Formatting |Verifying |Checking file |Erasing content of ).*?)(  .*)?$/$1/;
    ' | awk '
        /^(Preparing\.\.\.|Finishing\.\.\.|Reading from |Writing to |Formatting |Verifying |Checking file |Erasing content of )/ {
            if ($0 == last) next
            last = $0; print; next
        }
        { last = ""; print }'
}

# The numbers of the loop devices, where they are shown: in the list of drives
# and in the commands that name a drive by its number.
numbers() {
    perl -pe '
        my %n = ("'"$NA"'" => "A", "'"$NB"'" => "B", "'"$NC"'" => "C");
        s/(PhysicalDrive0*)([0-9]+)/exists $n{$2} ? "$1<$n{$2}>" : "$1$2"/gie;
    '
}

# run ARGS...: one invocation without a terminal. With NUMBERED set, the drive
# numbers in the command are placeholders too.
run() {
    printf '\n$ dravelon'
    if [ -n "${NUMBERED:-}" ]; then
        printf ' %q' "$@" | normalise | numbers | tr -d '\n'
    elif [ $# -gt 0 ]; then
        printf ' %q' "$@" | normalise | tr -d '\n'
    fi
    printf '\n'
    local code=0
    "$program" "$@" </dev/null >"$tmp/out" 2>"$tmp/err" || code=$?
    echo "exit: $code"
    echo "stdout:"
    normalise <"$tmp/out"
    echo "stderr:"
    normalise <"$tmp/err"
}

# check TEXT COMMAND...: an outside check of a result, its outcome printed.
check() {
    local text=$1
    shift
    if "$@" >/dev/null 2>&1; then echo "check: $text: yes"; else echo "check: $text: no"; fi
}
same() { cmp -s "$1" "$2"; }
prefix_same() { cmp -s -n "$3" "$1" "$2"; }
absent() { [ ! -e "$1" ]; }
size_is() { [ "$(stat -c %s "$1")" -eq "$2" ]; }
zeros() { cmp -s -n "$2" "$1" /dev/zero; }

settings

echo "# Informing options and the help"
run --help
run --version
run
run --bogus
# The list of drives shows the machine's own drives too: only the header and
# the drives made here (with their notes) are kept, columns closed up.
echo
echo '$ dravelon --list-drives'
code=0
take_numbers
"$program" --list-drives </dev/null >"$tmp/out" 2>"$tmp/err" || code=$?
echo "exit: $code"
echo "stdout (the drives made here):"
normalise <"$tmp/out" | numbers |
    awk 'NR == 1 || /<loop[ABC]>/ { keep = 1; print; next } /^    / && keep { print; next } { keep = 0 }' |
    tr -s ' '
echo "stderr:"
normalise <"$tmp/err"

echo
echo "# Switches and parameters"
run /xyz
run /ftd /o PhysicalDrive1
run /FTF /i "$W/x.ifu"
run /cfi /i
run /cfd /i "$W/x.ifu"
run /eds
run /eds /o
run /dtf /i PhysicalDriveX /o "$W/d.ifu"
run /dtf /i relative/drive /o "$W/d.ifu"
run /dtf /i physicaldrive0999 /o "$W/d.ifu"
run /dtf /i /dev/dravelon-none /o "$W/d.ifu"
run /eds /o /dev/dravelon-none
run /ftd /i "$W/missing.ifc" /o "$B"
run /cfi /i "$W/missing.ifc"
run /cfd /i "$W/missing.ifc" /d text
run /ftf /i "$W/missing.ifc" /o "$W/out.ifu"

echo
echo "# Disk to image file, every kind"
run /dtf /i "$A" /o "$W/d.img" /d "raw dump"
check "d.img is the disk" same "$W/d.img" "$A"
run /dtf /i "$A" /o "$W/d.ifu" /d "from the loop"
settings Compression/CompressionMethod=1
run /dtf /i "$A" /o "$W/rle.ifc"
settings Compression/CompressionMethod=0
run /DTF /I "$A" /O "$W/bz.ifc" /D "bzip2 kind"
settings
run /dtf /i "$A" /o "$W/self.exe"
check "no self.exe left" absent "$W/self.exe"
run /dtf /i "$A" /o "$W/set.exe" /s "$W/missing.ssf"
printf 'not a settings file\n' >"$W/bad.ssf"
run /dtf /i "$A" /o "$W/set.ifu" /s "$W/bad.ssf"
check "no set.ifu" absent "$W/set.ifu"
# Which step speaks first: the settings file before the drive, the image
# before the drive.
run /dtf /i /dev/dravelon-none /o "$W/set.ifu" /s "$W/bad.ssf"
run /ftd /i "$W/missing.ifc" /o /dev/dravelon-none
run /dtf /i "${A}p1" /o "$W/part.ifu"
take_numbers
NUMBERED=1 run /dtf /i "physicaldrive0$NA" /o "$W/n.img"
check "n.img is the disk" same "$W/n.img" "$A"
printf 'old content' >"$W/old.img"
run /dtf /i "$A" /o "$W/old.img"
check "old.img replaced by the disk" same "$W/old.img" "$A"
run /dtf /i "$A" /o /dev/null
run /dtf /i "$A" /o "$W"
run /dtf /i "$A" /o "$W/no/such/folder.ifu"
run /dtf /i "$A" /o "$B"
check "B untouched" zeros "$B" $((8192 * 512))
run /dtf /i "$A" /o "$tmp/small/x.img"
check "no x.img on the full tmpfs" absent "$tmp/small/x.img"
settings "Disk Access/IgnoreUnusedSpaceReadDisk=1"
run /dtf /i "$A" /o "$W/used.img"
check "used.img holds the sectors up to the partition's end" size_is "$W/used.img" $((4096 * 512))
run /dtf /i "$C" /o "$W/empty.ifu"
settings

echo
echo "# Check integrity"
for file in d.ifu rle.ifc bz.ifc part.ifu; do
    run /cfi /i "$W/$file"
done
cp "$W/d.ifu" "$W/corrupt.ifu"
printf '\xff' | dd of="$W/corrupt.ifu" bs=1 seek=$((1500 * 512 + 7)) conv=notrunc status=none
run /cfi /i "$W/corrupt.ifu"
head -c 20000 /dev/zero | tr '\0' 'Z' >"$W/noise.ifc"
run /cfi /i "$W/noise.ifc"
run /cfi /i "$W/d.img"
run /CFI /I "$W/d.ifu" /o ignored

echo
echo "# Convert, every kind to every kind"
for from in d.ifu rle.ifc bz.ifc; do
    for to in ifu rle.ifc bz.ifc img exe; do
        case $to in
        bz.ifc) settings Compression/CompressionMethod=0 ;;
        *) settings Compression/CompressionMethod=1 ;;
        esac
        out="$W/from-${from%%.*}-$to"
        [[ $to == *.* ]] || out="$out.$to"
        run /ftf /i "$W/$from" /o "$out"
        case $to in
        img) check "raw dump is the disk" same "$out" "$A" ;;
        exe) check "nothing left" absent "$out" ;;
        *) run /cfi /i "$out" ;;
        esac
    done
done
settings
run /ftf /i "$W/d.img" /o "$W/x.ifc"
run /ftf /i "$W/d.ifu" /o "$W/d.ifu"
run /ftf /i "$W/d.ifu" /o "$W/../work/d.ifu"
run /ftf /i "$W/d.ifu" /o /dev/null
run /ftf /i "$W/d.ifu" /o "$W/s.ifu" /s "$W/bad.ssf"
check "no s.ifu" absent "$W/s.ifu"
run /ftf /i "$W/corrupt.ifu" /o "$W/still-corrupt.ifc"
run /ftf /i "$W/noise.ifc" /o "$W/x.ifu"
run /ftf /i "$W/d.ifu" /o "$W/no/such/folder.ifc"

echo
echo "# Change description"
run /cfd /i "$W/d.ifu" /d "a new and longer description"
check "the new description is in the file" grep -q "a new and longer description" "$W/d.ifu"
run /cfi /i "$W/d.ifu"
run /cfd /i "$W/bz.ifc" /d ""
run /cfd /i "$W/d.img" /d "raw"
run /cfd /i "$W/noise.ifc" /d "noise"
run /cfd /i "$W/d.ifu"
run /cfd /d "no file"

echo
echo "# Image file to disk"
for file in d.ifu rle.ifc bz.ifc d.img; do
    head -c $((8192 * 512)) /dev/zero | dd of="$B" bs=1M conv=fsync status=none
    run /ftd /i "$W/$file" /o "$B"
    check "B holds the disk" prefix_same "$B" "$A" $((8192 * 512))
done
run /ftd /i "$W/d.ifu" /o "$C"
run /ftd /i "$W/part.ifu" /o "$B"
settings Confirmation/WarnSectors=1
run /ftd /i "$W/used.img" /o "$B"
run /ftd /i "$W/d.ifu" /o "$B"
settings "Disk Access/IgnoreUnusedSpaceReadDisk=1"
run /dtf /i "$A" /o "$W/used.ifu"
settings
head -c $((8192 * 512)) /dev/zero | dd of="$B" bs=1M conv=fsync status=none
run /ftd /i "$W/used.ifu" /o "$B"
check "B holds the used sectors" prefix_same "$B" "$A" $((4096 * 512))
check "and zeros after them" cmp -s -i $((4096 * 512)):0 -n $((4096 * 512)) "$B" /dev/zero
settings "Disk Access/IgnoreUnusedSpaceWriteDisk=1"
head -c $((8192 * 512)) /dev/zero | dd of="$B" bs=1M conv=fsync status=none
run /ftd /i "$W/d.ifu" /o "$B"
check "B holds the used sectors of the whole image" prefix_same "$B" "$A" $((4096 * 512))
check "and zeros after them" cmp -s -i $((4096 * 512)):0 -n $((4096 * 512)) "$B" /dev/zero
settings
run /ftd /i "$W/corrupt.ifu" /o "$B"
run /ftd /i "$W/noise.ifc" /o "$B"
run /ftd /i "$W/d.ifu" /o PhysicalDriveX
run /ftd /i "$W/d.ifu" /o physicaldrive0999

echo
echo "# Erase"
run /ftd /i "$W/d.ifu" /o "$B"
[ -e "${B}p1" ] || partx -a "$B" 2>/dev/null || true
run /eds /o "${B}p1"
check "B's partition is zeros" cmp -s -i $((2048 * 512)):0 -n $((2048 * 512)) "$B" /dev/zero
check "B's first sector is kept" prefix_same "$B" "$A" 512
run /EDS /O "$B"
check "B is zeros" zeros "$B" $((8192 * 512))
run /eds /o "physicaldrive0999"
run /eds /o relative
