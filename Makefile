# The README's commands. Each installs what it needs from Debian first.
BUILD_RELEASE := build/release
BUILD_TEST := build/asan
CMAKE_GENERATE := cmake -G Ninja -Wno-dev

.PHONY: deps run release test bench format package

deps:
	@scripts/install-deps.sh

release: deps
	$(CMAKE_GENERATE) -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RELEASE)

run: release
	$(BUILD_RELEASE)/src/gui/quorvane

test: deps
	$(CMAKE_GENERATE) -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON
	cmake --build $(BUILD_TEST)
	cd $(BUILD_TEST) && ctest --output-on-failure --no-tests=error -j2

bench: release
	@for b in $(BUILD_RELEASE)/bench/*_bench; do echo "== $$b"; $$b; done

format:
	find src tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

# Debian packages quorvane and quorvane-cli from the release build, copied to the repository root.
package: release
	cd $(BUILD_RELEASE) && cpack -G DEB
	cp $(BUILD_RELEASE)/quorvane*.deb .
	@ls -1 quorvane*.deb
