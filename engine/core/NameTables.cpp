#include "engine/core/NameTables.h"

#include <iterator>

#include "engine/core/CodeWords.h"

namespace NameTables {
namespace {

using namespace CodeWords;

const NameEntry keywords[] = {
    {"if", 263}, {"elseif", 292}, {"else", 264}, {"while", 265}, {"for", 266},
    {"function", 285}, {"return", 284}, {"end", 267}, {"break", 268},
};

const NameEntry commands[] = {
    {"echo", Echo}, {"who", Who}, {"whos", Whos}, {"help", Help}, {"_help", UnderscoreHelp}, {"exit", ToApp},
    {"quit", ToApp}, {"keyboard", Keyboard}, {"clear", Clear}, {"global", Global}, {"load", Load}, {"save", Save},
    {"_loadlib", Loadlib}, {"_savelib", Savelib}, {"_compile", Compile}, {"_lcompile", Lcompile}, {"format", Format},
    {"hold", Hold}, {"meta", Meta}, {"diary", Diary}, {"casesen", Casesen}, {"clc", Clc}, {"cla", Clc},
    {"home", Home}, {"_loaddll", Loaddll}, {"_cleardll", Cleardll}, {"dir", Dir}, {"type", Type},
    {"delete", Delete}, {"chdir", Chdir}, {"_debug", Debug}, {"_bind", Bind},
};

const NameEntry functions[] = {
    {"abs", Abs}, {"acos", Acos}, {"asin", Asin}, {"atan", Atan}, {"conj", Conj}, {"cos", Cos},
    {"cosh", Cosh}, {"det", Det}, {"exp", Exp}, {"_fft", Fft}, {"_ifft", Ifft}, {"imag", Imag},
    {"inv", InvFunction}, {"log", Log}, {"real", Real}, {"sign", Sign}, {"sin", Sin}, {"sinh", Sinh},
    {"tanh", Tanh}, {"sqrt", Sqrt}, {"sum", Sum}, {"prod", Prod}, {"cumsum", Cumsum}, {"cumprod", Cumprod},
    {"tan", Tan}, {"length", Length}, {"any", Any}, {"all", All}, {"round", Round}, {"fix", Fix},
    {"ceil", Ceil}, {"floor", Floor}, {"rcond", Rcond}, {"mean", Mean}, {"isempty", Isempty}, {"isstr", Isstr},
    {"setstr", Setstr}, {"exist", Exist}, {"iscompiled", Iscompiled}, {"iscmplx", Iscmplx}, {"iscol", Iscol},
    {"isrow", Isrow}, {"isvector", Isvector}, {"isscalar", Isscalar}, {"isreal", Isreal}, {"isnan", Isnan},
    {"isinf", Isinf}, {"finite", Finite},
};

const NameEntry procedures[] = {
    {"pause", Pause}, {"error", ErrorCall}, {"disp", Disp}, {"_list", List}, {"_system", System},
};

const NameEntry variableArgs[] = {
    {"ones", Ones}, {"zeros", Zeros}, {"eye", Eye}, {"rand", Rand},
    {"rem", Rem}, {"atan2", Atan2}, {"strcmp", Strcmp}, {"expr_sel", Exprsel},
};

const NameEntry multipleResults[] = {
    {"eval", Eval}, {"max", Max}, {"min", Min}, {"sort", Sort}, {"size", Size}, {"_chol", Chol},
    {"_lu", LU}, {"_qr", QR}, {"_svd", Svd}, {"feval", Feval}, {"_eig", Eig}, {"_filter", Filter},
    {"_remez", Remez}, {"input", Input}, {"uiEvent", UiEvent}, {"_hess", Hess}, {"_schur", Schur},
    {"sprintf", Sprintf}, {"sscanf", Sscanf}, {"_devopen", Devopen}, {"_devclose", Devclose}, {"_devread", Devread},
    {"_devwrite", Devwrite}, {"_devinfo", Devinfo}, {"_devgets", Devgets}, {"_devprintf", Devprintf},
    {"fprintf", Devprintf}, {"_devscanf", Devscanf}, {"fscanf", Devscanf}, {"_devseek", Devseek}, {"_playsnd", Playsnd},
};

}  // namespace

const NameTable tables[] = {
    {keywords, int(std::size(keywords)), 0},
    {commands, int(std::size(commands)), 271},
    {functions, int(std::size(functions)), 273},
    {procedures, int(std::size(procedures)), 275},
    {variableArgs, int(std::size(variableArgs)), 279},
    {multipleResults, int(std::size(multipleResults)), 274},
};
const int tableCount = int(std::size(tables));

}  // namespace NameTables
