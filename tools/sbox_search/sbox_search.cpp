// SPDX-License-Identifier: MIT
//
// Searches small circuits for the eight DES S-boxes, from the FIPS 46-3 table
// alone, and writes them as a header for the bitsliced rounds
// (src/core/cipher/sbox_circuits.h). Two sets: gates of two inputs (AND, OR,
// XOR, AND-NOT, NOT), as SSE2 and AVX2 have them, and gates of any function of
// three inputs, as AVX-512's vpternlog is.
//
// The method is a decomposition into multiplexers on the input bits (after
// Kwan): an output is either a node built already, one gate (or, with
// --two-gates-from, two) away from the nodes built already, or it is split
// on one input bit s into the half where s is 0 and the half where s is 1;
// the first half is built the same way with the other half left free, the
// second then as what the first leaves to do, and the two are joined by XOR,
// OR or AND-NOT and a gate that restricts the second to its half (one
// ternary gate for both). The four outputs of a box are built one after the
// other into one circuit, so the later ones reuse the earlier ones' gates.
// Which bits split at each depth (--breadth: how many of the ways are tried
// there), in what order the outputs come and how the inputs are complemented
// (free: the subkey absorbs it) are chosen at random, trial after trial,
// until the time is up; each box keeps its smallest circuit. The ternary
// circuits take the polarities of the two-input ones, so one key schedule
// serves both.
//
//   sbox_search [--seconds N] [--ternary-seconds N] [--threads N] [--seed N]
//               [--breadth B] [--ternary-breadth B] [--two-gates-from DEPTH]
//               [--keep HEADER]... > sbox_circuits.h
//
// The counts per box go to standard error. Each --keep names a header an
// earlier run wrote, whose circuits stay where they are smaller, so reruns
// only ever improve it. `make sbox-search` runs it over the tree's header.

#include "core/cipher/fips_tables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Table = std::uint64_t; // bit y: the function's value on input y, b1 the most significant

enum class Op : std::uint8_t { And, Or, Xor, AndNot, Not, Ternary };
const char* const opNames[] = {"And", "Or", "Xor", "AndNot", "Not", "Ternary"};

struct Gate {
    Op op;
    std::uint8_t a, b, c;  // node numbers: 0 to 5 the inputs b1 to b6, then the gates
    std::uint8_t function; // Ternary: bit (a << 2 | b << 1 | c) of it is the value

    static std::uint8_t uint8(int node) { return static_cast<std::uint8_t>(node); }
};

enum class Kind { Binary, Ternary };

struct Circuit {
    std::vector<Gate> gates;
    std::vector<Table> tables; // one for each node
    int outputs[4] = {-1, -1, -1, -1};

    int add(const Gate& gate, Table table)
    {
        gates.push_back(gate);
        tables.push_back(table);
        return static_cast<int>(tables.size()) - 1;
    }
    std::size_t size() const { return gates.size(); }
};

Table ternary(std::uint8_t function, Table a, Table b, Table c)
{
    Table result = 0;
    for (unsigned m = 0; m < 8; ++m) {
        if ((function >> m & 1) != 0)
            result |= ((m & 4) ? a : ~a) & ((m & 2) ? b : ~b) & ((m & 1) ? c : ~c);
    }
    return result;
}

Table inputTable(unsigned t)
{
    Table table = 0;
    for (unsigned y = 0; y < 64; ++y)
        table |= Table{y >> (5 - t) & 1} << y;
    return table;
}

// Output bit `bit` (0 the most significant) of box `box`, on inputs
// complemented by `polarity`.
Table boxTable(std::size_t box, std::size_t bit, unsigned polarity)
{
    Table table = 0;
    for (unsigned input = 0; input < 64; ++input) {
        const unsigned row = (input >> 4 & 2) | (input & 1);
        const unsigned value = textdes::fips::S[64 * box + 16 * row + (input >> 1 & 15)];
        table |= Table{value >> (3 - bit) & 1} << (input ^ polarity);
    }
    return table;
}

bool matches(Table a, Table target, Table mask)
{
    return ((a ^ target) & mask) == 0;
}

struct Search {
    Kind kind;
    unsigned twoGatesFrom; // the depth from which two-input searches look two gates deep
    std::mt19937_64 random;
    Table inputs[6];
    // How many ways of splitting are tried at each depth; the rest are left
    // out at random.
    unsigned breadth[6];

    // A node equal to target wherever mask is set, with at most the gates
    // close searches find, or -1.
    int direct(Circuit& circuit, Table target, Table mask, unsigned depth)
    {
        const int n = static_cast<int>(circuit.tables.size());
        const std::vector<Table>& t = circuit.tables;
        for (int i = 0; i < n; ++i) {
            if (matches(t[i], target, mask))
                return i;
        }
        if (kind == Kind::Binary) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    if (i == j)
                        continue;
                    if (i < j) {
                        if (matches(t[i] & t[j], target, mask))
                            return circuit.add({Op::And, Gate::uint8(i), Gate::uint8(j), 0, 0}, t[i] & t[j]);
                        if (matches(t[i] | t[j], target, mask))
                            return circuit.add({Op::Or, Gate::uint8(i), Gate::uint8(j), 0, 0}, t[i] | t[j]);
                        if (matches(t[i] ^ t[j], target, mask))
                            return circuit.add({Op::Xor, Gate::uint8(i), Gate::uint8(j), 0, 0}, t[i] ^ t[j]);
                    }
                    if (matches(t[i] & ~t[j], target, mask))
                        return circuit.add({Op::AndNot, Gate::uint8(i), Gate::uint8(j), 0, 0}, t[i] & ~t[j]);
                }
            }
            for (int i = 0; i < n; ++i) {
                if (matches(~t[i], target, mask))
                    return circuit.add({Op::Not, Gate::uint8(i), 0, 0, 0}, ~t[i]);
            }
            // Two gates: op(op(i, j), k). A second gate AND, OR or AND-NOT
            // can only work where the first one's value allows it, which
            // leaves few k to try; for XOR, k is looked up.
            if (depth >= twoGatesFrom) {
                const Table want = target & mask;
                std::unordered_map<Table, int> byValue;
                for (int k = 0; k < n; ++k)
                    byValue.emplace(t[k] & mask, k);
                const Op firstOps[4] = {Op::And, Op::Or, Op::Xor, Op::AndNot};
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < n; ++j) {
                        if (i == j)
                            continue;
                        const Table firsts[4] = {t[i] & t[j], t[i] | t[j], t[i] ^ t[j], t[i] & ~t[j]};
                        for (int f = i < j ? 0 : 3; f < 4; ++f) {
                            const Table u = firsts[f];
                            int k = -1;
                            Op second = Op::Xor;
                            bool firstIsA = true;
                            const auto found = byValue.find((target ^ u) & mask);
                            if (found != byValue.end()) {
                                k = found->second;
                            } else if ((want & ~u) == 0) {
                                for (int c = 0; c < n && k < 0; ++c) {
                                    if (matches(u & t[c], target, mask))
                                        k = c, second = Op::And;
                                    else if (matches(u & ~t[c], target, mask))
                                        k = c, second = Op::AndNot;
                                }
                            } else if ((u & ~target & mask) == 0) {
                                for (int c = 0; c < n && k < 0; ++c) {
                                    if (matches(u | t[c], target, mask))
                                        k = c, second = Op::Or;
                                }
                            }
                            if (k < 0 && (u & want) == 0) {
                                for (int c = 0; c < n && k < 0; ++c) {
                                    if (matches(t[c] & ~u, target, mask))
                                        k = c, second = Op::AndNot, firstIsA = false;
                                }
                            }
                            if (k < 0)
                                continue;
                            const int first
                                = circuit.add({firstOps[f], Gate::uint8(i), Gate::uint8(j), 0, 0}, u);
                            const Table tk = t[static_cast<std::size_t>(k)];
                            const Table value = second == Op::Xor ? u ^ tk
                                : second == Op::And               ? u & tk
                                : second == Op::Or                ? u | tk
                                : firstIsA                        ? u & ~tk
                                                                  : tk & ~u;
                            const int a = firstIsA ? first : k;
                            const int b = firstIsA ? k : first;
                            return circuit.add({second, Gate::uint8(a), Gate::uint8(b), 0, 0}, value);
                        }
                    }
                }
            }
            return -1;
        }
        // One ternary gate on any three nodes: it exists when no two inputs
        // of the mask that the three nodes cannot tell apart want other values.
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                for (int k = j + 1; k < n; ++k) {
                    std::uint8_t function = 0;
                    bool possible = true;
                    for (unsigned m = 0; m < 8 && possible; ++m) {
                        const Table where = mask & ((m & 4) ? t[i] : ~t[i]) & ((m & 2) ? t[j] : ~t[j])
                            & ((m & 1) ? t[k] : ~t[k]);
                        const Table ones = where & target;
                        if (ones != 0 && ones != where)
                            possible = false;
                        else if (ones != 0)
                            function = static_cast<std::uint8_t>(function | 1u << m);
                    }
                    if (possible)
                        return circuit.add(
                            {Op::Ternary, Gate::uint8(i), Gate::uint8(j), Gate::uint8(k), function},
                            ternary(function, t[i], t[j], t[k]));
                }
            }
        }
        return -1;
    }

    // The node for target on mask, built into circuit; `used` holds the
    // input bits split on already. Returns -1 when nothing was found.
    int build(Circuit& circuit, Table target, Table mask, unsigned used, unsigned depth)
    {
        if (mask == 0)
            return 0;
        const int found = direct(circuit, target, mask, depth);
        if (found >= 0 || used == 63)
            return found;
        struct Way {
            unsigned bit, side, join;
        };
        std::vector<Way> ways;
        for (unsigned bit = 0; bit < 6; ++bit) {
            if ((used >> bit & 1) != 0)
                continue;
            for (unsigned side = 0; side < 2; ++side) {
                for (unsigned join = 0; join < (kind == Kind::Binary ? 3u : 2u); ++join)
                    ways.push_back({bit, side, join});
            }
        }
        std::shuffle(ways.begin(), ways.end(), random);
        ways.resize(std::min<std::size_t>(ways.size(), breadth[std::min(depth, 5u)]));
        Circuit best;
        int bestNode = -1;
        for (const Way& way : ways) {
            Circuit trial = circuit;
            const int node = split(trial, target, mask, used, depth, way.bit, way.side, way.join);
            if (node >= 0 && (bestNode < 0 || trial.size() < best.size())) {
                best = std::move(trial);
                bestNode = node;
            }
        }
        if (bestNode >= 0)
            circuit = std::move(best);
        return bestNode;
    }

    // One split on input `bit`: g built first on the `side` half, h on the
    // other, then joined.
    int split(Circuit& circuit, Table target, Table mask, unsigned used, unsigned depth, unsigned bit,
              unsigned side, unsigned join)
    {
        const Table s = inputs[bit];
        const Table first = side == 0 ? ~s : s;
        const Table other = ~first;
        used |= 1u << bit;
        const std::uint8_t sNode = Gate::uint8(bit);
        if (kind == Kind::Ternary) {
            const int g = build(circuit, target, mask & first, used, depth + 1);
            if (g < 0)
                return -1;
            const Table gt = circuit.tables[g];
            if (matches(gt, target, mask))
                return g;
            // join 0: s selects g or h; join 1: g ^ (h where s is other's).
            const Table hTarget = join == 0 ? target : target ^ gt;
            const int h = build(circuit, hTarget, mask & other, used, depth + 1);
            if (h < 0)
                return -1;
            const Table ht = circuit.tables[h];
            // Inputs (s, g, h): index m = s << 2 | g << 1 | h.
            std::uint8_t function = 0;
            for (unsigned m = 0; m < 8; ++m) {
                const unsigned sv = m >> 2 & 1, gv = m >> 1 & 1, hv = m & 1;
                const bool onOther = (sv == 1) == (side == 0);
                const unsigned value = !onOther ? gv : (join == 0 ? hv : gv ^ hv);
                function = static_cast<std::uint8_t>(function | value << m);
            }
            return circuit.add({Op::Ternary, sNode, Gate::uint8(g), Gate::uint8(h), function},
                               ternary(function, s, gt, ht));
        }
        // A first half that already gives the whole needs no second; a
        // second that is already 0 where it must be needs no restricting.
        if (join == 0) {
            // g ^ (h on the other half)
            const int g = build(circuit, target, mask & first, used, depth + 1);
            if (g < 0)
                return -1;
            const Table gt = circuit.tables[g];
            if (matches(gt, target, mask))
                return g;
            const int h = build(circuit, target ^ gt, mask & other, used, depth + 1);
            if (h < 0)
                return -1;
            const int part = (circuit.tables[h] & mask & first) == 0 ? h : restrict(circuit, h, sNode, side);
            return circuit.add({Op::Xor, Gate::uint8(g), Gate::uint8(part), 0, 0}, gt ^ circuit.tables[part]);
        }
        if (join == 1) {
            // g | (h on the other half), g 0 wherever target is 0 on it
            const int g = build(circuit, target, mask & (first | (other & ~target)), used, depth + 1);
            if (g < 0)
                return -1;
            const Table gt = circuit.tables[g];
            if (matches(gt, target, mask))
                return g;
            const int h = build(circuit, target, mask & other & ~gt, used, depth + 1);
            if (h < 0)
                return -1;
            const int part
                = (circuit.tables[h] & ~gt & mask & first) == 0 ? h : restrict(circuit, h, sNode, side);
            return circuit.add({Op::Or, Gate::uint8(g), Gate::uint8(part), 0, 0}, gt | circuit.tables[part]);
        }
        // g & ~(h on the other half), g 1 wherever target is 1 on it
        const int g = build(circuit, target, mask & (first | (other & target)), used, depth + 1);
        if (g < 0)
            return -1;
        const Table gt = circuit.tables[g];
        if (matches(gt, target, mask))
            return g;
        const int h = build(circuit, ~target, mask & other & gt, used, depth + 1);
        if (h < 0)
            return -1;
        const int part = (circuit.tables[h] & gt & mask & first) == 0 ? h : restrict(circuit, h, sNode, side);
        return circuit.add({Op::AndNot, Gate::uint8(g), Gate::uint8(part), 0, 0}, gt & ~circuit.tables[part]);
    }

    // h & s where the other half is s = 1 (side 0), h & ~s where it is s = 0.
    static int restrict(Circuit& circuit, int h, std::uint8_t sNode, unsigned side)
    {
        const Table ht = circuit.tables[h];
        const Table s = circuit.tables[sNode];
        if (side == 0)
            return circuit.add({Op::And, Gate::uint8(h), sNode, 0, 0}, ht & s);
        return circuit.add({Op::AndNot, Gate::uint8(h), sNode, 0, 0}, ht & ~s);
    }
};

} // namespace

namespace {

// The gates no output needs, left behind by a split's first half found again
// later, are dropped, and the rest renumbered.
Circuit pruned(const Circuit& circuit)
{
    const std::size_t n = circuit.tables.size();
    std::vector<bool> live(n, false);
    for (const int output : circuit.outputs)
        live[static_cast<std::size_t>(output)] = true;
    for (std::size_t node = n; node-- > 6;) {
        if (!live[node])
            continue;
        const Gate& gate = circuit.gates[node - 6];
        live[gate.a] = true;
        if (gate.op != Op::Not)
            live[gate.b] = true;
        if (gate.op == Op::Ternary)
            live[gate.c] = true;
    }
    Circuit result;
    result.tables.assign(circuit.tables.begin(), circuit.tables.begin() + 6);
    std::vector<int> renumbered(n, -1);
    for (int i = 0; i < 6; ++i)
        renumbered[static_cast<std::size_t>(i)] = i;
    for (std::size_t node = 6; node < n; ++node) {
        if (!live[node])
            continue;
        Gate gate = circuit.gates[node - 6];
        gate.a = Gate::uint8(renumbered[gate.a]);
        gate.b = Gate::uint8(gate.op == Op::Not ? 0 : renumbered[gate.b]);
        gate.c = Gate::uint8(gate.op == Op::Ternary ? renumbered[gate.c] : 0);
        renumbered[node] = result.add(gate, circuit.tables[node]);
    }
    for (int k = 0; k < 4; ++k)
        result.outputs[k] = renumbered[static_cast<std::size_t>(circuit.outputs[k])];
    return result;
}

struct Best {
    std::mutex lock;
    Circuit circuits[8];
    unsigned polarities[8] = {};
    unsigned long trials[8] = {};
    double foundAt[8] = {};
};

void searchBox(Search& search, std::size_t box, unsigned polarity, Best& best, double elapsed)
{
    Circuit circuit;
    for (unsigned t = 0; t < 6; ++t)
        circuit.tables.push_back(search.inputs[t]);
    int order[4] = {0, 1, 2, 3};
    std::shuffle(order, order + 4, search.random);
    for (const int bit : order) {
        const int node
            = search.build(circuit, boxTable(box, static_cast<std::size_t>(bit), polarity), ~Table{0}, 0, 0);
        if (node < 0)
            return;
        circuit.outputs[bit] = node;
    }
    Circuit result = pruned(circuit);
    const std::lock_guard<std::mutex> guard(best.lock);
    ++best.trials[box];
    if (best.circuits[box].tables.empty() || result.size() < best.circuits[box].size()) {
        best.circuits[box] = std::move(result);
        best.polarities[box] = polarity;
        best.foundAt[box] = elapsed;
    }
}

// Checks a circuit against the table before it is written out.
bool correct(const Circuit& circuit, std::size_t box, unsigned polarity)
{
    std::vector<Table> t(circuit.tables.begin(), circuit.tables.begin() + 6);
    for (const Gate& gate : circuit.gates) {
        const Table a = t[gate.a], b = t[gate.b], c = t[gate.c];
        switch (gate.op) {
        case Op::And:
            t.push_back(a & b);
            break;
        case Op::Or:
            t.push_back(a | b);
            break;
        case Op::Xor:
            t.push_back(a ^ b);
            break;
        case Op::AndNot:
            t.push_back(a & ~b);
            break;
        case Op::Not:
            t.push_back(~a);
            break;
        case Op::Ternary:
            t.push_back(ternary(gate.function, a, b, c));
            break;
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (t[static_cast<std::size_t>(circuit.outputs[k])]
            != boxTable(box, static_cast<std::size_t>(k), polarity))
            return false;
    }
    return true;
}

// The circuits of a header this program wrote, to keep where they are
// smaller than what a new search finds. False when the file cannot be read.
bool readCircuits(const char* path, Best& twoInput, Best& ternarySet)
{
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char line[256];
    unsigned polarities[8] = {};
    Best* set = nullptr;
    Circuit* circuit = nullptr;
    std::size_t box = 0;
    bool havePolarities = false;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned size = 0, o[4] = {}, a = 0, b = 0, c = 0, function = 0;
        char op[16] = {};
        if (std::sscanf(
                line,
                "inline constexpr std::array<unsigned, 8> polarities = {%x, %x, %x, %x, %x, %x, %x, %x}",
                &polarities[0], &polarities[1], &polarities[2], &polarities[3], &polarities[4],
                &polarities[5], &polarities[6], &polarities[7])
            == 8) {
            havePolarities = true;
        } else if (std::strstr(line, "> twoInput = {") != nullptr) {
            set = &twoInput;
            box = 0;
        } else if (std::strstr(line, "> ternary = {") != nullptr) {
            set = &ternarySet;
            box = 0;
        } else if (set != nullptr && box < 8
                   && std::sscanf(line, " {%u, {%u, %u, %u, %u}, {", &size, &o[0], &o[1], &o[2], &o[3])
                       == 5) {
            circuit = &set->circuits[box];
            *circuit = Circuit{};
            for (unsigned t = 0; t < 6; ++t)
                circuit->tables.push_back(inputTable(t));
            for (int k = 0; k < 4; ++k)
                circuit->outputs[k] = static_cast<int>(o[k]);
            set->polarities[box] = polarities[box];
            ++box;
        } else if (circuit != nullptr
                   && std::sscanf(line, " {Op::%15[A-Za-z], %u, %u, %u, %x}", op, &a, &b, &c, &function)
                       == 5) {
            Gate gate{Op::And, Gate::uint8(static_cast<int>(a)), Gate::uint8(static_cast<int>(b)),
                      Gate::uint8(static_cast<int>(c)), static_cast<std::uint8_t>(function)};
            for (int k = 0; k < 6; ++k) {
                if (std::strcmp(op, opNames[k]) == 0)
                    gate.op = static_cast<Op>(k);
            }
            const std::vector<Table>& t = circuit->tables;
            Table value = 0;
            switch (gate.op) {
            case Op::And:
                value = t[a] & t[b];
                break;
            case Op::Or:
                value = t[a] | t[b];
                break;
            case Op::Xor:
                value = t[a] ^ t[b];
                break;
            case Op::AndNot:
                value = t[a] & ~t[b];
                break;
            case Op::Not:
                value = ~t[a];
                break;
            case Op::Ternary:
                value = ternary(gate.function, t[a], t[b], t[c]);
                break;
            }
            circuit->add(gate, value);
        }
    }
    std::fclose(file);
    return havePolarities && box == 8;
}

// Where the kept circuit of a box is smaller (and, for the ternary set, of
// the same polarity), it replaces the one found.
void keepSmaller(Best& found, Best& kept, const unsigned* polarities)
{
    for (std::size_t box = 0; box < 8; ++box) {
        if (kept.circuits[box].tables.empty() || !correct(kept.circuits[box], box, kept.polarities[box]))
            continue;
        if (polarities != nullptr && kept.polarities[box] != polarities[box])
            continue;
        if (found.circuits[box].tables.empty() || kept.circuits[box].size() < found.circuits[box].size()) {
            found.circuits[box] = kept.circuits[box];
            found.polarities[box] = kept.polarities[box];
            found.foundAt[box] = -1;
        }
    }
}

struct Options {
    double seconds = 60;
    unsigned threads = 4;
    std::uint64_t seed = 1;
    double ternarySeconds = -1;    // the same as seconds unless given
    std::vector<const char*> keep; // headers whose smaller circuits are kept
    // How many ways of splitting are tried at each depth, for each kind.
    unsigned breadths[2][6] = {{12, 6, 3, 2, 1, 1}, {24, 8, 4, 2, 1, 1}};
    unsigned twoGatesFrom = 0; // from which depth two-input searches look two gates deep
};

bool parseBreadths(const char* text, unsigned (&breadths)[6])
{
    for (unsigned d = 0; d < 6; ++d) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        if (end == text || value == 0)
            return false;
        breadths[d] = static_cast<unsigned>(value);
        if (*end != ',')
            return *end == 0 && d == 5;
        text = end + 1;
    }
    return false;
}

void run(Kind kind, const Options& options, Best& best, const unsigned* fixedPolarities)
{
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double seconds
        = kind == Kind::Ternary && options.ternarySeconds >= 0 ? options.ternarySeconds : options.seconds;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < options.threads; ++i) {
        threads.emplace_back([&, i] {
            Search search{kind,
                          options.twoGatesFrom,
                          std::mt19937_64(options.seed * 1000003 + i + (kind == Kind::Ternary ? 77 : 0)),
                          {},
                          {}};
            for (unsigned t = 0; t < 6; ++t)
                search.inputs[t] = inputTable(t);
            std::uniform_int_distribution<int> vary(0, 2);
            for (unsigned long trial = 0; since() < seconds || trial < 8; ++trial) {
                const std::size_t box = (trial + i) % 8;
                for (unsigned d = 0; d < 6; ++d)
                    search.breadth[d]
                        = std::max(1u, options.breadths[kind == Kind::Ternary][d] + vary(search.random) - 1);
                const unsigned polarity = fixedPolarities != nullptr
                    ? fixedPolarities[box]
                    : static_cast<unsigned>(search.random() & 63);
                searchBox(search, box, polarity, best, since());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

void report(const char* name, const Best& best)
{
    unsigned total = 0;
    for (std::size_t box = 0; box < 8; ++box) {
        unsigned counts[6] = {};
        for (const Gate& gate : best.circuits[box].gates)
            ++counts[static_cast<int>(gate.op)];
        std::fprintf(stderr, "%s S%zu: %zu gates (", name, box + 1, best.circuits[box].size());
        for (int op = 0; op < 6; ++op) {
            if (counts[op] != 0)
                std::fprintf(stderr, " %s %u", opNames[op], counts[op]);
        }
        if (best.foundAt[box] < 0)
            std::fprintf(stderr, " ), polarity %02x, kept (%lu trials found none smaller)\n",
                         best.polarities[box], best.trials[box]);
        else
            std::fprintf(stderr, " ), polarity %02x, %lu trials, best after %.1f s\n", best.polarities[box],
                         best.trials[box], best.foundAt[box]);
        total += static_cast<unsigned>(best.circuits[box].size());
    }
    std::fprintf(stderr, "%s: %u gates in all, %.2f a box\n", name, total, total / 8.0);
}

void writeSet(const char* name, const Best& best)
{
    std::printf("inline constexpr std::array<BoxCircuit, 8> %s = {{\n", name);
    for (std::size_t box = 0; box < 8; ++box) {
        const Circuit& circuit = best.circuits[box];
        std::printf("    // S%zu: %zu gates\n    {%zu, {%d, %d, %d, %d}, {\n", box + 1, circuit.size(),
                    circuit.size(), circuit.outputs[0], circuit.outputs[1], circuit.outputs[2],
                    circuit.outputs[3]);
        std::size_t node = 6;
        for (const Gate& gate : circuit.gates) {
            std::printf("        {Op::%s, %u, %u, %u, 0x%02x}, // %zu\n", opNames[static_cast<int>(gate.op)],
                        gate.a, gate.b, gate.c, gate.function, node);
            ++node;
        }
        std::printf("    }},\n");
    }
    std::printf("}};\n\n");
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds")
            options.seconds = std::atof(argv[i + 1]);
        else if (option == "--ternary-seconds")
            options.ternarySeconds = std::atof(argv[i + 1]);
        else if (option == "--threads")
            options.threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (option == "--breadth" || option == "--ternary-breadth") {
            if (!parseBreadths(argv[i + 1], options.breadths[option == "--ternary-breadth"])) {
                std::fprintf(stderr, "%s takes six counts, such as 12,6,3,2,1,1\n", option.c_str());
                return 2;
            }
        } else if (option == "--two-gates-from")
            options.twoGatesFrom = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (option == "--keep")
            options.keep.push_back(argv[i + 1]);
        else if (option == "--seed")
            options.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr,
                         "usage: sbox_search [--seconds N] [--ternary-seconds N] [--threads N] [--seed N] "
                         "[--breadth B] [--ternary-breadth B] [--two-gates-from DEPTH] [--keep HEADER]...\n");
            return 2;
        }
    }
    std::vector<Best> keptTwoInput(options.keep.size()), keptTernary(options.keep.size());
    for (std::size_t i = 0; i < options.keep.size(); ++i) {
        if (!readCircuits(options.keep[i], keptTwoInput[i], keptTernary[i]))
            std::fprintf(stderr, "%s: no circuits to keep\n", options.keep[i]);
    }
    Best binary;
    run(Kind::Binary, options, binary, nullptr);
    for (Best& kept : keptTwoInput)
        keepSmaller(binary, kept, nullptr);
    report("two-input", binary);
    // The ternary circuits take the same input polarities, so that one key
    // schedule serves every width.
    Best ternaryBest;
    run(Kind::Ternary, options, ternaryBest, binary.polarities);
    for (Best& kept : keptTernary)
        keepSmaller(ternaryBest, kept, binary.polarities);
    report("ternary", ternaryBest);
    std::size_t widest = 0;
    for (std::size_t box = 0; box < 8; ++box) {
        if (!correct(binary.circuits[box], box, binary.polarities[box])
            || !correct(ternaryBest.circuits[box], box, binary.polarities[box])) {
            std::fprintf(stderr, "S%zu: a circuit does not give the table\n", box + 1);
            return 1;
        }
        widest = std::max({widest, binary.circuits[box].size(), ternaryBest.circuits[box].size()});
    }

    std::printf("// SPDX-License-Identifier: MIT\n\n#pragma once\n\n");
    std::printf("// Generated by tools/sbox_search (CONTRIBUTING.md says how to rerun it):\n//  ");
    std::size_t column = 4;
    for (int i = 0; i < argc; ++i) {
        const char* argument = i == 0 ? "sbox_search" : argv[i];
        // An option and its value stay on one line, within 110 columns.
        const bool option = argument[0] == '-' && i + 1 < argc;
        const std::size_t width = std::strlen(argument) + (option ? 1 + std::strlen(argv[i + 1]) : 0);
        if (i > 0 && column + 1 + width > 110) {
            std::printf("\n//     ");
            column = 8;
        }
        std::printf(" %s", argument);
        column += 1 + std::strlen(argument);
        if (option) {
            std::printf(" %s", argv[i + 1]);
            column += 1 + std::strlen(argv[i + 1]);
            ++i;
        }
    }
    std::printf("\n");
    if (!options.keep.empty())
        std::printf("// (keeping each smaller circuit of the headers named, written by earlier runs)\n");
    std::printf("// Circuits for the eight DES S-boxes. Nodes 0 to 5 are the box's inputs b1 to b6,\n");
    std::printf("// complemented where the box's polarity has a bit (bit 5 for b1); node 6 + i is\n");
    std::printf("// gate i; `outputs` are the nodes of the output bits, the most significant first.\n");
    std::printf("// AndNot is a & ~b; Ternary is bit (a << 2 | b << 1 | c) of `function`, as\n");
    std::printf("// vpternlog takes it. bitsliced_rounds.h checks each against the table.\n\n");
    std::printf("#include <array>\n#include <cstddef>\n#include <cstdint>\n\n");
    std::printf("namespace textdes::sliced::circuits {\n\n");
    std::printf("enum class Op : std::uint8_t { And, Or, Xor, AndNot, Not, Ternary };\n\n");
    std::printf("struct Gate {\n    Op op;\n    std::uint8_t a, b, c, function;\n};\n\n");
    std::printf("inline constexpr std::size_t maxGates = %zu;\n\n", widest);
    std::printf("struct BoxCircuit {\n    std::size_t size;\n    std::uint8_t outputs[4];\n");
    std::printf("    Gate gates[maxGates];\n};\n\n");
    std::printf("// clang-format off\n\n");
    std::printf("inline constexpr std::array<unsigned, 8> polarities = {");
    for (std::size_t box = 0; box < 8; ++box)
        std::printf("%s0x%02x", box == 0 ? "" : ", ", binary.polarities[box]);
    std::printf("};\n\n");
    std::printf("// AND, OR, XOR, AND-NOT and NOT: SSE2 and AVX2.\n");
    writeSet("twoInput", binary);
    std::printf("// Any function of three inputs: AVX-512's vpternlog.\n");
    writeSet("ternary", ternaryBest);
    std::printf("// clang-format on\n\n} // namespace textdes::sliced::circuits\n");
    return 0;
}
