# What the start-up scripts share (sourced, after scripts/xvfb.sh's make_scratch): the libraries
# they start Tonnelix on, and the median of their figures.

# Makes $work/library_<songs>, with the logo, for each size given.
make_libraries() {
    local songs dir
    for songs in "$@"; do
        dir="$work/library_$songs"
        mkdir -p "$dir/image" && cp "$here/image/TONNELIX.png" "$dir/image/"
        "$build/bench/make_library" "$dir/tonnelix.db" "$songs"
    done
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
