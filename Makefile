# The two commands a new machine needs: `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)

# Fuzzing: every target of fuzz/ for FUZZ_SECONDS each (10 minutes by
# default), at most FUZZ_PARALLEL at once, in a clang tree of its own.
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 4

.PHONY: deps configure build test bench run clean fuzz tsan

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_PARALLEL=$(FUZZ_PARALLEL) JOBS=$(JOBS) ./scripts/fuzz

tsan: deps
	@JOBS=$(JOBS) ./scripts/tsan

run: build
	@./scripts/run-demo $(BUILD)

clean:
	@rm -rf $(BUILD)
