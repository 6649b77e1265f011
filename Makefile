# The two commands of the README: `make run` and `make test`.
# Both first make sure the build tools and libraries are installed.

BUILD      ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
FUZZ_CI_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: run test build deps asan-test release-build bench clean fuzz fuzz-ci fuzz-deps install deb

PREFIX  ?= /usr/local
DESTDIR ?=

# Only the two programs: a fresh clone shows the screen without building
# every test first.
run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target keldar keldar-net
	./$(BUILD)/keldar

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

# The two programs and their man pages under $(DESTDIR)$(PREFIX).
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target keldar keldar-net
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# A Debian package of the same files in $(BUILD).
deb: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target keldar keldar-net
	cd $(BUILD) && cpack -G DEB

asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELDAR_SANITIZE=ON -DKELDAR_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets of fuzz/, built with clang under ASan and UBSan in
# their own build directory; make test never needs clang.
fuzz: fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DKELDAR_FUZZ=ON -DKELDAR_TESTS=OFF -DKELDAR_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# Every target for a bounded time (CI); fails on a crash.
fuzz-ci: fuzz
	fuzz/run.sh $(FUZZ_CI_SECONDS) $(FUZZ_BUILD)

fuzz-deps:
	@scripts/install-deps.sh --fuzz

# The whole tree, tests and benchmarks included, as a Release build: every
# warning still an error.
release-build: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The benchmarks are measured in the Release build.
bench: release-build
	scripts/bench.sh $(RELEASE_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD)
