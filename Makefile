# Two entry points: `make run` builds the optimised engine and starts it,
# `make test` builds and runs every test (release, then ASan+UBSan, then TSan).
JOBS ?= $(shell nproc)
CMAKE ?= cmake
GEN := -G Ninja

.PHONY: run build test test-release test-sanitize test-thread bench bench-book fuzz-book clean

build:
	$(CMAKE) -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

run: build
	./build/tolvar

test-release: build
	$(CMAKE) --build build -j $(JOBS) --target benches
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

# Book creation speed on about a million generated moves.
bench-book: build
	$(CMAKE) --build build -j $(JOBS) --target book_create_bench
	./build/book_create_bench

# The book reader under libFuzzer (clang, ASan+UBSan) for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz-book:
	$(CMAKE) -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DTOLVAR_FUZZ=ON -DTOLVAR_SANITIZE=address,undefined -DBUILD_TESTING=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS) --target book_reader_fuzz
	mkdir -p build-fuzz/corpus-book
	./build-fuzz/book_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -close_fd_mask=1 build-fuzz/corpus-book

clean:
	rm -rf build build-asan build-tsan build-fuzz
