/*
 * Dispatches the twelve device built-ins: the opcode argument picks one DevIOList operation, the
 * stacked arguments are popped into a Call, and the results the operation left are pushed back
 * according to the requested output count. The engine's device list is created on first use. Cells
 * the operation filled but that are not pushed are freed, and every argument is released
 * afterwards.
 */
#include "engine/library/DeviceBuiltins.h"

#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/DevIOList.h"

namespace {

constexpr int argumentLimit = 50;
// Every operation leaves at most this many results.
constexpr int resultSlots = 2;

void runOperation(DevIOList& list, DevIOList::Call& c, int argument) {
    switch (argument) {
    case 0:
        list.open(c);
        break;
    case 1:
        list.close(c);
        break;
    case 2:
        list.read(c);
        break;
    case 3:
        list.write(c);
        break;
    case 4:
        list.info(c);
        break;
    case 5:
        list.gets(c);
        break;
    case 6:
        list.printFormatted(c, 0);
        break;
    case 7:
        list.scanFormatted(c, 0);
        break;
    case 8:
        list.seek(c);
        break;
    case 9:
        list.playSound(c);
        break;
    case 10:
        list.printFormatted(c, 1);
        break;
    case 11:
        list.scanFormatted(c, 1);
        break;
    default:
        break;
    }
}

// The cell of result k: the one the operation made, or a new undefined one.
SymbolEntry* resultCell(QalixProgram& e, DevIOList::Call& c, int k) {
    // The slot is cleared so that the freeing loop at the end skips a cell that has already been
    // pushed.
    SymbolEntry* cell = c.results[size_t(k)];
    c.results[size_t(k)] = nullptr;
    return cell != nullptr ? cell : e.newCell();
}

}  // namespace

void opDevices(QalixProgram& e, int argument) {
    // The requested count: -1 pushes nothing, 0 pushes one value, 1 to 999 push that many with
    // padding, and 1000 and up give an open count of requested - 1000 with no padding.
    const int requested = e.codeWord(-1);
    const int count = e.checkArgCount(0, argumentLimit);
    if (e.errorCode != 0) return;
    DevIOList::Call c;
    c.args.assign(size_t(count), nullptr);
    for (int k = count - 1; k >= 0; --k) c.args[size_t(k)] = e.currentStack->pop();
    int wanted = requested >= 1000 ? requested - 1000 : requested;
    if (wanted < 0) wanted = 0;
    if (wanted > argumentLimit) wanted = argumentLimit;
    // At least two slots always exist, so any operation can write results 0 and 1.
    c.results.assign(size_t(wanted > resultSlots ? wanted : resultSlots), nullptr);
    c.produced = wanted;
    // The list is built lazily, once per engine; if that allocation fails, the call ends with
    // error errorOperationFailed and nothing runs.
    if (e.devices == nullptr) e.devices = {new (std::nothrow) DevIOList(&e), [](DevIOList* d) { delete d; }};
    if (e.devices != nullptr)
        runOperation(*e.devices, c, argument);
    else
        e.setErrorCode(errorOperationFailed);

    // n is the produced count bounded by the slots. For example, requested 3 with one produced
    // result calls padWithEmpty(3, 1) and then pushes that one result.
    int n = c.produced < int(c.results.size()) ? c.produced : int(c.results.size());
    if (requested > 0 && requested < 1000 && requested < n) n = requested;
    if (requested != -1) {
        if (n == 0) {
            e.currentStack->push(e.newCell());
        } else if (requested == 0) {
            e.currentStack->push(resultCell(e, c, 0));
        } else {
            // Targets beyond the results get [] (pushed first), as for the other
            // multi-result built-ins.
            int surplus = requested < 1000 ? requested : 0;
            e.padWithEmpty(surplus, n);
            for (int k = n - 1; k >= 0; --k) e.currentStack->push(resultCell(e, c, k));
        }
    }
    // This frees only the results that stayed unpushed, since resultCell nulled the others.
    for (SymbolEntry* cell : c.results) e.freeCellValue(cell);
    for (int k = count - 1; k >= 0; --k) e.releaseCell(c.args[size_t(k)]);
}
