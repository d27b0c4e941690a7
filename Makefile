# Two entry points: `make run` builds the optimised engine and starts it,
# `make test` builds and runs every test (release, then ASan+UBSan, then TSan).
JOBS ?= $(shell nproc)
CMAKE ?= cmake
GEN := -G Ninja

.PHONY: run build test test-release test-sanitize test-thread bench clean

build:
	$(CMAKE) -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

run: build
	./build/tolvar

test-release: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(CMAKE) -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DTOLVAR_SANITIZE=address,undefined
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 TOLVAR_SANITIZED=1 \
		ctest --output-on-failure -j $(JOBS)

test-thread:
	$(CMAKE) -S . -B build-tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DTOLVAR_SANITIZE=thread
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TOLVAR_SANITIZED=1 ctest --output-on-failure -j $(JOBS) -R Threads

test: test-release test-sanitize test-thread

bench: build
	$(CMAKE) --build build -j $(JOBS) --target perft_bench
	./build/perft_bench

clean:
	rm -rf build build-asan build-tsan build-fuzz

# Fuzz targets of the compressed table reader and decoder, each run for a
# bounded time (FUZZ_SECONDS) with clang's libFuzzer.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	$(CMAKE) -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DTOLVAR_FUZZ=ON -DBUILD_TESTING=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS) --target emd_index_fuzz emd_block_fuzz emd_fuzz_seeds
	mkdir -p build-fuzz/corpus-index build-fuzz/corpus-block
	./build-fuzz/emd_fuzz_seeds build-fuzz/corpus-index
	./build-fuzz/emd_index_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=65536 build-fuzz/corpus-index
	./build-fuzz/emd_block_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=8300 build-fuzz/corpus-block
