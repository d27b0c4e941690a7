# Two entry points: `make run` builds the optimised engine and starts it,
# `make test` builds and runs every test (release, then ASan+UBSan, then TSan).
JOBS ?= $(shell nproc)
CMAKE ?= cmake
GEN := -G Ninja

.PHONY: run build test test-release test-sanitize test-thread test-fuzz fuzz fuzz-book bench bench-book bench-smp clean

# The engine alone: what its build needs is installed when missing, and the
# configuration asks for no test library.
build:
	scripts/install_deps.sh
	$(CMAKE) -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	$(CMAKE) --build build -j $(JOBS) --target tolvar

run: build
	./build/tolvar

test-release:
	$(CMAKE) -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	$(CMAKE) --build build -j $(JOBS)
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

# Each fuzz target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=3600 for a long run);
# the test command gives each a short fixed time.
FUZZ_SECONDS ?= 20
fuzz:
	$(CMAKE) -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DTOLVAR_FUZZ=ON -DBUILD_TESTING=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

test-fuzz:
	$(MAKE) fuzz FUZZ_SECONDS=15

test: test-release test-sanitize test-thread test-fuzz

# Leaf-counting speed beside the reference engine's own perft, in one run
# (scripts/perft_ratio.sh; only Tolvar's figures when no reference is installed).
bench: build
	$(CMAKE) --build build -j $(JOBS) --target perft_bench
	scripts/perft_ratio.sh

# The parallel speed-up through the engine's own path ("mt", "sd", "go"):
# time to depth, nodes and splits per thread count over the bench positions.
# SMP_ARGS passes options, e.g. make bench-smp SMP_ARGS="1 8 -r 3 -p 2,6".
SMP_ARGS ?= 1 2 4 8 -r 2
bench-smp: build
	$(CMAKE) --build build -j $(JOBS) --target parallel_bench
	./build/parallel_bench $(SMP_ARGS)

# Book creation speed on about a million generated moves.
bench-book: build
	$(CMAKE) --build build -j $(JOBS) --target book_create_bench
	./build/book_create_bench

# The book reader's fuzz target alone, for FUZZ_SECONDS.
fuzz-book:
	$(CMAKE) -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DTOLVAR_FUZZ=ON -DBUILD_TESTING=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS) --target book_reader_fuzz
	mkdir -p build-fuzz/corpus/book_reader build-fuzz/crashes
	# The target works in a directory of its own: every path is absolute.
	./build-fuzz/book_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 -max_len=8192 \
		-print_final_stats=1 -artifact_prefix=$(CURDIR)/build-fuzz/crashes/book_reader- \
		$(CURDIR)/build-fuzz/corpus/book_reader $(CURDIR)/fuzz/seeds/book_reader

clean:
	rm -rf build build-asan build-tsan build-fuzz

