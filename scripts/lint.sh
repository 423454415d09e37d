#!/usr/bin/env bash
# Checks the source: its formatting, the direction of its includes, and clang-tidy.
source "$(dirname "$0")/common.sh"

install_packages git clang-format clang-tidy
cd "$root"

git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror

# No layer includes one that comes after it.
layers=(foundation mesh meshing refinement geometry stl interface tests)
for ((i = 0; i + 1 < ${#layers[@]}; ++i)); do
  later=$(IFS='|' && echo "${layers[*]:i+1}")
  if git grep -nE "#include \"($later)/" -- "${layers[i]}" $(printf ':!%s ' "${layers[@]:i+1}"); then
    echo "These includes reach up from ${layers[i]}." >&2
    exit 1
  fi
done

[[ -f build/compile_commands.json ]] || cmake --preset release >/dev/null
git ls-files -z '*.cpp' ':!tests' ':!benchmarks' |
  xargs -0 -n 4 -P "$jobs" clang-tidy -p build --quiet 2> >(grep -v 'warnings generated' >&2)
