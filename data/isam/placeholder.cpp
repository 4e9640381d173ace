// Temporary: the engine lands next.
namespace isam { int Placeholder() { return 0; } }
