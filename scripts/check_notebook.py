"""Executes a notebook headless and checks its outputs: every code cell ran, none failed, and the
cells that show a scene hold its picture. Exits non-zero with a line per problem otherwise."""

import sys

import nbclient
import nbformat


def main(path):
    notebook = nbformat.read(path, as_version=4)
    client = nbclient.NotebookClient(notebook, timeout=300, kernel_name="python3", store_widget_state=False,
                                     resources={"metadata": {"path": "examples"}})
    # Debian 12's ipywidgets 6 opens its widgets without the state that the client's handler of
    # widget messages reads; the widgets' own output is checked below.
    client.comm_open_handlers.pop("jupyter.widget", None)
    client.execute()
    problems = []
    pictures = 0
    for number, cell in enumerate(notebook.cells, 1):
        if cell.cell_type != "code":
            continue
        if cell.execution_count is None:
            problems.append(f"cell {number} did not run")
        for output in cell.outputs:
            if output.output_type == "error":
                problems.append(f"cell {number}: {output.ename}: {output.evalue}")
            data = output.get("data", {})
            if "image/png" in data or "application/vnd.jupyter.widget-view+json" in data:
                pictures += 1
    # The default torus, the Klein bottle, the linked tori and the sliders.
    if pictures < 4:
        problems.append(f"only {pictures} pictures in the outputs, 4 expected")
    for problem in problems:
        print(f"notebook: {problem}", file=sys.stderr)
    if not problems:
        print(f"notebook: {sum(c.cell_type == 'code' for c in notebook.cells)} code cells ran, {pictures} pictures")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
