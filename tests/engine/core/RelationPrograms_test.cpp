// Seeded random programs of relations, stores and clears, run one line at a time through
// QalixEvaluate beside a model of what each statement does. Lines mix stores, definitions
// (chains, fans, redefinitions, cycles, failing ones, relations whose recomputation fails),
// definitions in branches taken and not, in loops (over variables that relations read too),
// in eval text, in function and script files, `clear` and `clear name`, and errors in the
// middle of a line. After every line the host checks what a user would: the line failed
// exactly when the model's did, every variable holds the model's value, the listing holds
// exactly the relations whose statements ran last for each target, and each listed target
// equals its expression evaluated afresh over the values as they stand (but for those a
// failing relation held back).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"
#include "numeng1.h"

// A namespace of its own: the test programs are built in unity batches.
namespace relation_programs {

// Targets and stored variables; after them v, the vector [10 20 30] that element reads index.
constexpr int variableCount = 5;
constexpr int vector = variableCount;
const char* const variableNames[variableCount + 1] = {"a", "b", "c", "d", "e", "v"};
const char* const vectorText = "[10 20 30]";

// An expression over at most two of the variables: x + n, x * n, x + y, x - y, n, v(x) (which
// fails unless x is 1, 2 or 3), or one that always fails (it reads a name never assigned).
struct Expr {
    enum Form { plus, times, sum, difference, constant, element, failing } form = plus;
    int x = 0, y = 0;
    double n = 1;

    std::string text() const {
        const std::string sx = variableNames[x], sy = variableNames[y], sn = std::to_string(int(n));
        switch (form) {
        case plus:
            return sx + " + " + sn;
        case times:
            return sx + " * " + sn;
        case sum:
            return sx + " + " + sy;
        case difference:
            return sx + " - " + sy;
        case constant:
            return sn;
        case element:
            return "v(" + sx + ")";
        case failing:
            return "nosuch + " + sx;
        }
        return {};
    }
    std::set<int> inputs() const {
        switch (form) {
        case constant:
            return {};
        case sum:
        case difference:
            return {x, y};
        case element:
            return {x, vector};
        default:
            return {x};
        }
    }
};

using Values = std::vector<std::optional<double>>;

// The value of e over values; none when the expression fails.
std::optional<double> evaluate(const Expr& e, const Values& v) {
    if (e.form == Expr::failing) return std::nullopt;
    for (int i : e.inputs())
        if (!v[size_t(i)]) return std::nullopt;
    switch (e.form) {
    case Expr::plus:
        return *v[size_t(e.x)] + e.n;
    case Expr::times:
        return *v[size_t(e.x)] * e.n;
    case Expr::sum:
        return *v[size_t(e.x)] + *v[size_t(e.y)];
    case Expr::difference:
        return *v[size_t(e.x)] - *v[size_t(e.y)];
    case Expr::constant:
        return e.n;
    case Expr::element: {
        const double k = *v[size_t(e.x)];
        if (k != 1 && k != 2 && k != 3) return std::nullopt;
        return 10 * k;
    }
    case Expr::failing:
        break;
    }
    return std::nullopt;
}

// What the workspace holds: values, and the relation in force for each target.
struct Model {
    Values values = Values(variableCount + 1);
    std::map<int, Expr> relations;

    // Whether target := e would close a cycle with the relations in force (the target's
    // own relation, which it replaces, left out).
    bool closesCycle(int target, const Expr& e) const {
        const std::set<int> inputs = e.inputs();
        std::vector<int> stack(inputs.begin(), inputs.end());
        std::set<int> seen;
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            if (u == target) return true;
            if (!seen.insert(u).second) continue;
            const auto r = relations.find(u);
            if (r == relations.end()) continue;
            for (int i : r->second.inputs()) stack.push_back(i);
        }
        return false;
    }
    // changed was stored: every relation depending on it runs again, each after its inputs.
    // One that fails keeps its target's value, and so do those reading it, directly or not;
    // false when one failed.
    bool propagate(int changed) {
        bool ok = true;
        std::set<int> held;
        std::set<int> stale = {changed};
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [t, e] : relations) {
                if (stale.count(t) != 0) continue;
                for (int i : e.inputs())
                    if (stale.count(i) != 0) {
                        stale.insert(t);
                        grew = true;
                        break;
                    }
            }
        }
        stale.erase(changed);
        while (!stale.empty()) {
            for (int t : stale) {
                const Expr& e = relations.at(t);
                bool ready = true;
                for (int i : e.inputs()) ready = ready && stale.count(i) == 0;
                if (!ready) continue;
                bool readsHeld = false;
                for (int i : e.inputs()) readsHeld = readsHeld || held.count(i) != 0;
                const std::optional<double> v = readsHeld ? std::nullopt : evaluate(e, values);
                if (v) {
                    values[size_t(t)] = v;
                } else {
                    ok = ok && readsHeld;
                    held.insert(t);
                }
                stale.erase(t);
                break;
            }
        }
        return ok;
    }
    // The targets the listing shows: relations reading at least one variable.
    std::set<std::string> listed() const {
        std::set<std::string> names;
        for (const auto& [t, e] : relations)
            if (!e.inputs().empty()) names.insert(variableNames[t]);
        return names;
    }
};

// A statement; body holds the statement an if, a for, an eval or a file runs.
struct Stmt {
    enum Kind {
        store,
        define,
        clearName,
        clearAll,
        failure,
        ifTaken,
        ifNotTaken,
        loop,
        loopOver,
        eval,
        call,
        script,
        clearInCall,
        storeVector
    };
    Kind kind = store;
    int target = 0;
    Expr e;
    std::vector<Stmt> body;
    int file = 0;

    std::string text() const {
        switch (kind) {
        case store:
            return std::string(variableNames[target]) + " = " + e.text();
        case define:
            return std::string(variableNames[target]) + " := " + e.text();
        case clearName:
            return std::string("clear ") + variableNames[target];
        case clearAll:
            return "clear";
        case failure:
            return "z = nosuch + 1";
        case ifTaken:
            return "if 1, " + body[0].text() + "; end";
        case ifNotTaken:
            return "if 0, " + body[0].text() + "; end";
        case loop:
            return "for k = 1:2, " + body[0].text() + "; end";
        case loopOver:
            return std::string("for ") + variableNames[target] + " = " + std::to_string(int(e.n)) + ":" +
                   std::to_string(int(e.n) + 1) + ", " + body[0].text() + "; end";
        case eval:
            return "eval('" + body[0].text() + ";')";
        case call:
            return "rdef" + std::to_string(file) + "(0)";
        case script:
            return "sdef" + std::to_string(file);
        case clearInCall:
            return "rclear(0)";
        case storeVector:
            return std::string("v = ") + vectorText;
        }
        return {};
    }

    // Runs the statement on the model; false when it stops the line with an error.
    bool run(Model& m) const {
        switch (kind) {
        case store: {
            const std::optional<double> v = evaluate(e, m.values);
            if (!v) return false;
            m.relations.erase(target);
            m.values[size_t(target)] = v;
            return m.propagate(target);
        }
        case define: {
            if (m.closesCycle(target, e)) return false;
            const std::optional<double> v = evaluate(e, m.values);
            if (!v) return false;
            m.values[size_t(target)] = v;
            // The statement assigned its target: its definition enters even when a relation
            // reading the target fails.
            const bool ok = m.propagate(target);
            m.relations[target] = e;
            return ok;
        }
        case storeVector:
            m.values[size_t(vector)] = 0;
            return m.propagate(vector);
        case clearName: {
            m.values[size_t(target)].reset();
            m.relations.erase(target);
            for (auto it = m.relations.begin(); it != m.relations.end();)
                it = it->second.inputs().count(target) != 0 ? m.relations.erase(it) : std::next(it);
            return true;
        }
        case clearAll:
            m = Model();
            return true;
        case failure:
            return false;
        case ifTaken:
        case eval:
        case call:
        case script:
            return body[0].run(m);
        case ifNotTaken:
        case clearInCall:
            return true;
        case loop:
            return body[0].run(m) && body[0].run(m);
        case loopOver:
            // Each pass stores the loop variable as an assignment would.
            for (double v : {e.n, e.n + 1}) {
                m.relations.erase(target);
                m.values[size_t(target)] = v;
                if (!m.propagate(target)) return false;
                if (!body[0].run(m)) return false;
            }
            return true;
        }
        return false;
    }
};

// The function and script files the programs call: each runs one statement on the
// workspace, through eval inside a function or as a script's line.
struct Files {
    std::vector<Stmt> functions, scripts;
};

class ProgramMaker {
public:
    explicit ProgramMaker(uint32_t seed) : rng_(seed) {}

    Expr expr(bool mayFail) {
        Expr e;
        const int f = pick(mayFail ? 13 : 12);
        e.form = f < 3    ? Expr::plus
                 : f < 5  ? Expr::times
                 : f < 8  ? Expr::sum
                 : f < 10 ? Expr::difference
                 : f < 11 ? Expr::constant
                 : f < 12 ? Expr::element
                          : Expr::failing;
        e.x = pick(variableCount);
        e.y = pick(variableCount);
        e.n = double(1 + pick(3));
        return e;
    }
    // A store or a definition, as eval text, a file or a block body holds.
    Stmt simple() {
        Stmt s;
        s.kind = pick(3) == 0 ? Stmt::store : Stmt::define;
        s.target = pick(variableCount);
        s.e = expr(true);
        return s;
    }
    Stmt statement(const Files& files) {
        // How often each kind comes, in hundredths.
        static const std::pair<Stmt::Kind, int> weights[] = {
            {Stmt::store, 20},  {Stmt::storeVector, 2}, {Stmt::define, 30}, {Stmt::clearName, 6},   {Stmt::clearAll, 2},
            {Stmt::failure, 4}, {Stmt::ifNotTaken, 6},  {Stmt::ifTaken, 4}, {Stmt::loop, 3},        {Stmt::loopOver, 3},
            {Stmt::eval, 7},    {Stmt::call, 7},        {Stmt::script, 3},  {Stmt::clearInCall, 3},
        };
        int k = pick(100);
        Stmt::Kind kind = Stmt::store;
        for (const auto& [which, weight] : weights) {
            kind = which;
            if ((k -= weight) < 0) break;
        }
        Stmt s;
        switch (kind) {
        case Stmt::define:
            s = simple();
            break;
        case Stmt::store:
            s.target = pick(variableCount);
            s.e = expr(false);
            break;
        case Stmt::clearName:
            s.target = pick(variableCount);
            break;
        case Stmt::loopOver:
            s.target = pick(variableCount);
            s.e = expr(false);
            s.body = {simple()};
            break;
        case Stmt::ifNotTaken:
        case Stmt::ifTaken:
        case Stmt::loop:
        case Stmt::eval:
            s.body = {simple()};
            break;
        case Stmt::call:
            s.file = pick(int(files.functions.size()));
            s.body = {files.functions[size_t(s.file)]};
            break;
        case Stmt::script:
            s.file = pick(int(files.scripts.size()));
            s.body = {files.scripts[size_t(s.file)]};
            break;
        default:
            break;
        }
        s.kind = kind;
        return s;
    }
    std::vector<Stmt> line(const Files& files) {
        std::vector<Stmt> l;
        for (int n = 1 + pick(3); n > 0; --n) l.push_back(statement(files));
        return l;
    }
    int pick(int n) { return int(rng_() % uint32_t(n)); }

private:
    std::mt19937 rng_;
};

std::string lineText(const std::vector<Stmt>& line) {
    std::string t;
    for (const Stmt& s : line) t += s.text() + "; ";
    return t;
}

std::set<std::string> listedRelations(EngineHost& host) {
    std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
    EXPECT_EQ(QalixGetValue(host.engine(), QalixInfoRelations, nullptr, buf.data()), 0);
    std::set<std::string> names;
    const std::string list(buf.data());
    for (size_t at = 0, end = 0; !list.empty() && end != std::string::npos; at = end + 1) {
        end = list.find(',', at);
        names.insert(list.substr(at, end == std::string::npos ? end : end - at));
    }
    return names;
}

std::optional<double> engineValue(EngineHost& host, const char* name) {
    const QalixValueRecord rec = host.record(name);
    if (rec.type == -1 || rec.type == QalixTypeUndefined) return std::nullopt;
    const std::vector<double> v = host.elementsOf(rec);
    if (v.size() != 1) return -1e300;  // no scalar: never what the model holds
    return v[0];
}

// Runs program seed through a fresh engine beside the model; the first line that differs
// is reported with the whole program up to it.
void runProgram(uint32_t seed, int lines, const MFileFolder& folder, const Files& files) {
    ProgramMaker maker(seed);
    EngineHost host;
    ASSERT_EQ(host.evaluate(folder.searchPath() + " v = " + vectorText + ";"), 0) << host.errorText();
    Model model;
    model.values[size_t(vector)] = 0;
    std::string program;
    for (int l = 0; l < lines; ++l) {
        const std::vector<Stmt> line = maker.line(files);
        const std::string text = lineText(line);
        program += text + "\n";
        bool modelOk = true;
        for (const Stmt& s : line)
            if (!(modelOk = s.run(model))) break;
        const int rc = host.evaluate(text);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", program:\n" + program);
        ASSERT_EQ(rc == 0, modelOk) << host.errorText();
        for (int v = 0; v < variableCount; ++v)
            ASSERT_EQ(engineValue(host, variableNames[v]), model.values[size_t(v)]) << variableNames[v];
        const std::set<std::string> listed = listedRelations(host);
        ASSERT_EQ(listed, model.listed());
        // Each listed target is its expression over the values as they stand, evaluated
        // afresh by the engine; but for the relations a failure held back (the expression
        // fails now, or gives another value than the target kept).
        for (const auto& [t, e] : model.relations) {
            if (listed.count(variableNames[t]) == 0) continue;
            const std::optional<double> now = evaluate(e, model.values);
            if (!now || now != model.values[size_t(t)]) continue;
            ASSERT_EQ(host.evaluate("fresh__ = " + e.text() + ";"), 0) << host.errorText();
            ASSERT_EQ(engineValue(host, variableNames[t]), engineValue(host, "fresh__"))
                << variableNames[t] << " := " << e.text();
        }
    }
}

TEST(RelationPrograms, EveryLineLeavesTheRelationsAndValuesAStatementByStatementRunGives) {
    MFileFolder folder("numora_relation_programs_");
    Files files;
    // The files' statements are fixed: each reads or defines variables the programs use.
    ProgramMaker fileMaker(7);
    for (int f = 0; f < 4; ++f) {
        Stmt s = fileMaker.simple();
        if (f < 3) s.kind = Stmt::define;
        files.functions.push_back(s);
        const std::string text = "function r = rdef" + std::to_string(f) + "(x)\neval('" + s.text() + ";');\nr = x;\n";
        folder.write(("rdef" + std::to_string(f) + ".m").c_str(), text.c_str());
    }
    for (int f = 0; f < 2; ++f) {
        Stmt s = fileMaker.simple();
        s.kind = Stmt::define;
        files.scripts.push_back(s);
        folder.write(("sdef" + std::to_string(f) + ".m").c_str(), (s.text() + ";\n").c_str());
    }
    folder.write("rclear.m", "function r = rclear(x)\nclear\nr = 1;\n");
    const int programs =
        std::getenv("NUMORA_RELATION_PROGRAMS") != nullptr ? std::atoi(std::getenv("NUMORA_RELATION_PROGRAMS")) : 300;
    for (int p = 0; p < programs; ++p) {
        runProgram(uint32_t(1000 + p), 8, folder, files);
        if (HasFatalFailure()) return;
    }
}

}  // namespace relation_programs
