#include "engine/core/NameTables.h"

#include <iterator>

namespace NameTables {
namespace {

const NameEntry keywords[] = {
    {"if", 263}, {"elseif", 292}, {"else", 264}, {"while", 265}, {"for", 266},
    {"function", 285}, {"return", 284}, {"end", 267}, {"break", 268},
};

const NameEntry commands[] = {
    {"echo", 131}, {"who", 120}, {"whos", 119}, {"help", 99}, {"_help", 100}, {"exit", 50},
    {"quit", 50}, {"keyboard", 129}, {"clear", 135}, {"global", 139}, {"load", 136}, {"save", 137},
    {"_loadlib", 71}, {"_savelib", 72}, {"_compile", 8}, {"_lcompile", 141}, {"format", 153},
    {"hold", 96}, {"meta", 60}, {"diary", 157}, {"casesen", 77}, {"clc", 162}, {"cla", 162},
    {"home", 163}, {"_loaddll", 116}, {"_cleardll", 118}, {"dir", 145}, {"type", 146},
    {"delete", 147}, {"chdir", 148}, {"_debug", 97}, {"_bind", 173},
};

const NameEntry functions[] = {
    {"abs", 51}, {"acos", 52}, {"asin", 53}, {"atan", 54}, {"conj", 55}, {"cos", 56},
    {"cosh", 57}, {"det", 61}, {"exp", 63}, {"_fft", 67}, {"_ifft", 70}, {"imag", 73},
    {"inv", 75}, {"log", 76}, {"real", 82}, {"sign", 83}, {"sin", 84}, {"sinh", 86},
    {"tanh", 87}, {"sqrt", 90}, {"sum", 92}, {"prod", 62}, {"cumsum", 85}, {"cumprod", 89},
    {"tan", 93}, {"length", 122}, {"any", 127}, {"all", 128}, {"round", 78}, {"fix", 79},
    {"ceil", 80}, {"floor", 81}, {"rcond", 68}, {"mean", 59}, {"isempty", 150}, {"isstr", 151},
    {"setstr", 152}, {"exist", 154}, {"iscompiled", 177}, {"iscmplx", 161}, {"iscol", 104},
    {"isrow", 106}, {"isvector", 107}, {"isscalar", 108}, {"isreal", 117}, {"isnan", 178},
    {"isinf", 179}, {"finite", 180},
};

const NameEntry procedures[] = {
    {"pause", 132}, {"error", 69}, {"disp", 91}, {"_list", 95}, {"_system", 174},
};

const NameEntry variableArgs[] = {
    {"ones", 123}, {"zeros", 124}, {"eye", 125}, {"rand", 126},
    {"rem", 88}, {"atan2", 58}, {"strcmp", 168}, {"expr_sel", 149},
};

const NameEntry multipleResults[] = {
    {"eval", 133}, {"max", 102}, {"min", 103}, {"sort", 105}, {"size", 121}, {"_chol", 138},
    {"_lu", 142}, {"_qr", 143}, {"_svd", 144}, {"feval", 140}, {"_eig", 164}, {"_filter", 166},
    {"_remez", 192}, {"input", 130}, {"uiEvent", 191}, {"_hess", 170}, {"_schur", 171},
    {"sprintf", 155}, {"sscanf", 156}, {"_devopen", 181}, {"_devclose", 182}, {"_devread", 183},
    {"_devwrite", 184}, {"_devinfo", 185}, {"_devgets", 186}, {"_devprintf", 187},
    {"fprintf", 187}, {"_devscanf", 188}, {"fscanf", 188}, {"_devseek", 189}, {"_playsnd", 190},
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
