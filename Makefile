# The README's commands. Each installs what it needs from Debian first.
BUILD_RELEASE := build/release
BUILD_TEST := build/asan
BUILD_FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
SOAK_LINES ?= 1000000
SOAK_RECONNECTS ?= 100
CMAKE_GENERATE := cmake -G Ninja -Wno-dev
# The C and C++ files that .clang-format governs.
FORMATTED := $(shell find src tests bench fuzz -name '*.h' -o -name '*.cpp' -o -name '*.c')

.PHONY: deps run release test bench format format-check package fuzz fuzz-build soak

deps:
	@scripts/install-deps.sh

release: deps
	$(CMAKE_GENERATE) -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RELEASE)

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

# Debian packages quorvane and quorvane-cli from the release build, copied to the repository root.
package: release
	cd $(BUILD_RELEASE) && cpack -G DEB
	cp $(BUILD_RELEASE)/quorvane*.deb .
	@ls -1 quorvane*.deb
