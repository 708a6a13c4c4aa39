#!/usr/bin/env bash
# Installs what building and testing lximport needs on Debian 12: the native
# toolchain and libraries, the 32-bit mingw-w64 cross toolchain and Wine (32-bit,
# so the i386 architecture is added), clang with its sanitizer and fuzzer
# runtimes, the libraries the benchmarks compare against (and valgrind, whose
# callgrind counts a small return's instructions for bench/report), for x86-64 and, with
# gcc-multilib, for i686 (the :i386 packages install beside the amd64 ones;
# libgcrypt only as its runtime, which the benchmarks load), Chromium with
# Node.js and npm for the browser tests (and poppler-utils, whose pdftotext
# reads the printed pages), and what making and checking the
# packages takes (dpkg-shlibdeps, lintian, man, unzip, llvm-dlltool and
# lld-link for the MSVC-style import library, wixl and msitools for the MSI,
# pandoc for its guide page, osslsigncode and openssl to sign the Windows
# files and check their signatures, strace to see that no password is on a
# command line).
# Run as root (or with sudo at hand).
# Idempotent: when everything is there already it changes nothing and asks no
# package server.
set -euo pipefail

packages=(
  cmake make g++ binutils python3
  libgtest-dev libgmock-dev googletest
  libcli11-dev nlohmann-json3-dev libfmt-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  clang libclang-rt-14-dev
  libbenchmark-dev libssl-dev libgcrypt20-dev zlib1g-dev pkg-config valgrind
  gcc-multilib g++-multilib
  libbenchmark-dev:i386 libssl-dev:i386 zlib1g-dev:i386 libgcrypt20:i386
  chromium poppler-utils
  dpkg-dev lintian man-db unzip llvm lld wixl msitools osslsigncode openssl pandoc strace
)
# Node.js and npm from Debian unless a Node.js with its own npm is installed
# already (another distribution of Node.js conflicts with Debian's npm).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install-deps: run as root to install: ${missing[*]}" >&2
    exit 1
  fi
}

# One status line per installed architecture of the package: a library whose
# amd64 and i386 copies are both installed prints two.
installed() {
  dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update
as_root apt-get install -y "${missing[@]}"
