# shellcheck shell=bash
# Shared by the scripts: package installs and small helpers.

# Each step's heading, with the seconds the one before it took.
step_started=
step() {
  [[ -z $step_started ]] || printf '(%s s)\n' "$((SECONDS - step_started))"
  step_started=$SECONDS
  printf '\n== %s\n' "$*"
}

# Whether this machine runs 32-bit x86 programs (Wine's 32-bit loader is one); some virtual
# machines run none, whatever the kernel was built with.
runs_32bit_programs() {
  local loader=/usr/lib/wine/wine
  [[ -x $loader ]] && "$loader" --version >/dev/null 2>&1
}

jobs_count() { nproc 2>/dev/null || echo 2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Lets dpkg install packages of another architecture (i386 for the 32-bit Wine loader); the next
# need_packages updates the lists, since its packages of that architecture are missing then.
need_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  echo "adding the dpkg architecture $1"
  as_root dpkg --add-architecture "$1"
}

# The Debian package of the compiler runtime (sanitizers, libFuzzer) of the installed clang.
clang_runtime_package() {
  local major
  major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n1)
  echo "libclang-rt-${major}-dev"
}

# Installs the Debian packages that are not installed yet, as root or through sudo.
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}" >/dev/null
}
