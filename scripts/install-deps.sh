#!/usr/bin/env bash
# Installs the Debian packages the build needs (Debian 12, as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
    cmake ninja-build g++ ccache clang-format clang-14 libclang-rt-14-dev lld dpkg-dev python3 \
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev \
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev \
    libcurl4-openssl-dev libboost-dev libssl-dev openssl \
    libsqlite3-dev libpqxx-dev zlib1g-dev pkg-config postgresql redis-server libhiredis-dev >/dev/null
