# The README's commands. Each installs what it needs from Debian first.
BUILD_RELEASE := build/release
BUILD_TEST := build/asan
BUILD_FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
SOAK_LINES ?= 1000000
SOAK_RECONNECTS ?= 100
CMAKE_GENERATE := cmake -G Ninja -Wno-dev
# The Debian architecture that `make package` builds for: this machine's, or arm64 or armhf
# built with the cross compilers (cmake/toolchain-ARCH.cmake).
HOST_ARCH := $(shell dpkg --print-architecture)
ARCH ?= $(HOST_ARCH)
ifeq ($(ARCH),$(HOST_ARCH))
BUILD_PACKAGE := $(BUILD_RELEASE)
PACKAGE_BUILD := release
else
BUILD_PACKAGE := build/release-$(ARCH)
PACKAGE_BUILD := cross-release
endif
# Debian's qemu-user program that runs ARCH's code here.
EMULATOR_arm64 := qemu-aarch64
EMULATOR_armhf := qemu-arm
EMULATOR := $(EMULATOR_$(ARCH))
# The C and C++ files that .clang-format governs.
FORMATTED := $(shell find src tests bench fuzz -name '*.h' -o -name '*.cpp' -o -name '*.c')

.PHONY: deps run release cross-release test bench format format-check package cross-check fuzz \
	fuzz-build soak

deps:
	@scripts/install-deps.sh $(ARCH)

release: deps
	$(CMAKE_GENERATE) -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RELEASE)

# The programs for ARCH (arm64, armhf): no tests or benchmarks, which would not run here.
cross-release: deps
	@test -f cmake/toolchain-$(ARCH).cmake || { echo "No cross build for ARCH=$(ARCH)" >&2; exit 2; }
	$(CMAKE_GENERATE) -S . -B $(BUILD_PACKAGE) -DCMAKE_BUILD_TYPE=Release \
		--toolchain cmake/toolchain-$(ARCH).cmake -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF
	cmake --build $(BUILD_PACKAGE)

run: release
	$(BUILD_RELEASE)/bin/quorvane

# Line tables are all that the sanitizers' reports need; full debug information made the test
# build's objects half again as large and a fifth slower to compile.
test: deps format-check
	$(CMAKE_GENERATE) -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON \
		-DCMAKE_CXX_FLAGS_DEBUG=-g1
	cmake --build $(BUILD_TEST)
	cd $(BUILD_TEST) && ctest --output-on-failure --no-tests=error -j$$(( $$(nproc) > 2 ? $$(nproc) : 2 ))
	$(MAKE) --no-print-directory fuzz-build
	fuzz/run_fuzzers.sh $(BUILD_FUZZ) 10

# The libFuzzer targets: a clang build of their own; their kept regression inputs run first.
fuzz-build: deps
	$(CMAKE_GENERATE) -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF \
		-DQUORVANE_BUILD_BENCH=OFF -DQUORVANE_BUILD_GUI=OFF
	cmake --build $(BUILD_FUZZ) --target quorvane_fuzzers
	cd $(BUILD_FUZZ)/fuzz && ctest --output-on-failure --no-tests=error

# Each fuzz target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=600).
fuzz: fuzz-build
	fuzz/run_fuzzers.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

# The long soak of quorvane-cli monitor (a short one is part of the tests).
soak: release
	$(BUILD_RELEASE)/tests/soak/quorvane_soak --cli $(BUILD_RELEASE)/bin/quorvane-cli \
		--lines $(SOAK_LINES) --reconnects $(SOAK_RECONNECTS)

bench: release
	@for b in $(BUILD_RELEASE)/bench/*_bench; do echo "== $$b"; $$b; done

format: deps
	clang-format -i $(FORMATTED)

# Fails on a file that `make format` would change, naming it and the lines.
format-check: deps
	@clang-format --dry-run --Werror $(FORMATTED) || \
		{ echo "Files above are not formatted: run 'make format'." >&2; exit 1; }

# ARCH's packages, and their quorvane-cli under user-mode emulation against this machine's release
# build of the same commit: the same replays and history answers byte for byte, and the same
# spots of what a real Dire Wolf hands over KISS.
cross-check: package
	@test -n "$(EMULATOR)" || { echo "make cross-check ARCH=arm64 (or armhf)" >&2; exit 2; }
	tests/cross/check_packages.sh $(ARCH) quorvane_*_$(ARCH).deb quorvane-cli_*_$(ARCH).deb
	$(CMAKE_GENERATE) -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RELEASE) --target quorvane-cli direwolf_kiss_test
	rm -rf $(BUILD_PACKAGE)/unpacked
	dpkg-deb -x quorvane-cli_*_$(ARCH).deb $(BUILD_PACKAGE)/unpacked
	printf '#!/bin/sh\nexec %s -L / %s "$$@"\n' $(EMULATOR) \
		$(abspath $(BUILD_PACKAGE))/unpacked/usr/bin/quorvane-cli > $(BUILD_PACKAGE)/quorvane-cli-emulated
	chmod +x $(BUILD_PACKAGE)/quorvane-cli-emulated
	tests/cross/check_identity.sh $(BUILD_RELEASE)/bin/quorvane-cli \
		$(BUILD_PACKAGE)/unpacked/usr/bin/quorvane-cli $(EMULATOR) -L /
	cd $(BUILD_RELEASE) && ctest --output-on-failure --no-tests=error -R DireWolfKiss
	cd $(BUILD_RELEASE) && QUORVANE_TEST_CLI=$(abspath $(BUILD_PACKAGE))/quorvane-cli-emulated \
		ctest --output-on-failure --no-tests=error -R DireWolfKiss

# Debian packages quorvane and quorvane-cli for ARCH from its release build, copied to the
# repository root.
package: $(PACKAGE_BUILD)
	cd $(BUILD_PACKAGE) && cpack -G DEB
	cp $(BUILD_PACKAGE)/quorvane*_$(ARCH).deb .
	@ls -1 quorvane*_$(ARCH).deb
