#!/usr/bin/env bash
# Installs with apt-get what a fresh Debian machine lacks to build the engine
# (cmake, ninja, g++, make); with --tests also what the tests need
# (GoogleTest, clang with its libFuzzer runtime). Installs nothing that is
# already there.
set -euo pipefail
need=()
for pair in cmake:cmake ninja:ninja-build g++:g++ make:make; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || need+=("${pair#*:}")
done
if [ "${1:-}" = "--tests" ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -y && $sudo_cmd apt-get install -y "${need[@]}"
fi
