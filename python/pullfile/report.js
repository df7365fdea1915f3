"use strict";
// Draws the charts of a pullfile report from the JSON beside each chart and
// makes the tables sortable.  window.pullfileReport says when everything is
// drawn (ready) and counts the redraws that the selectors cause.
(function () {
  const state = { charts: 0, ready: false, redraws: 0 };
  window.pullfileReport = state;

  const PALETTE = ["#1f5fbf", "#c0392b", "#2e8b3a", "#8e44ad", "#d35400", "#16a085",
                   "#7f8c8d", "#2c3e50", "#b7950b", "#e84393"];
  const DASHES = ["solid", "dash", "dashdot", "dot"];
  const SYMBOLS = ["circle", "square", "triangle-up", "diamond", "triangle-down"];
  const MARKS = { P1dB: ["diamond", "#d35400"], P3dB: ["square", "#8e44ad"] };
  const CONFIG = { responsive: true, displaylogo: false, scrollZoom: true };
  const WHOLE = [-1.15, 1.15];

  function figureOf(chart) {
    return JSON.parse(document.getElementById(chart.dataset.figure).textContent);
  }

  function unitCircle() {
    const x = [], y = [];
    for (let k = 0; k <= 360; k += 1) {
      x.push(Math.cos(k * Math.PI / 180));
      y.push(Math.sin(k * Math.PI / 180));
    }
    return { x, y };
  }

  function lines(curve, colour, width, role) {
    return { x: curve.x, y: curve.y, mode: "lines", line: { color: colour, width },
             hoverinfo: "skip", showlegend: false, meta: { role } };
  }

  function textTrace(labels, visible, role) {
    return { x: labels.map((l) => l.x), y: labels.map((l) => l.y), text: labels.map((l) => l.text),
             mode: "text", textfont: { size: 11, color: "#505050" }, hoverinfo: "skip",
             showlegend: false, visible, meta: { role } };
  }

  // The chart without contours: grid, labels (of the whole chart and of the
  // zoomed view, one of them shown), measured points.
  const WHOLE_LABELS = 3, ZOOM_LABELS = 4;
  function smithBase(figure) {
    const zoomed = !!figure.zoom_labels;
    return [
      lines(figure.fine, "#e4e4e4", 0.7, "grid"),
      lines(figure.grid, "#a8a8a8", 0.9, "grid"),
      lines(unitCircle(), "#303030", 1.6, "outline"),
      textTrace(figure.labels, !zoomed, "grid-labels"),
      textTrace(figure.zoom_labels || [], zoomed, "grid-labels"),
      { x: figure.points.x, y: figure.points.y, mode: "markers", hoverinfo: "text",
        hovertext: figure.points.hover, marker: { color: "#202020", size: 7 },
        name: "measured " + figure.gamma + " (" + figure.points.x.length + " points)",
        meta: { role: "measured" } },
    ];
  }

  function contours(figure, name) {
    const q = figure.quantities[name];
    const traces = [], annotations = [];
    q.levels.forEach((level, i) => {
      traces.push({ x: level.x, y: level.y, mode: "lines", line: { color: q.colour, width: 1.7 },
                    name: q.label + " contours", legendgroup: "contours", showlegend: i === 0,
                    hovertemplate: name + " " + level.level + " " + q.unit + "<extra></extra>",
                    meta: { role: "contour", quantity: name, level: level.level } });
      level.labels.forEach((p) => annotations.push({
        x: p[0], y: p[1], text: String(level.level), showarrow: false,
        font: { size: 11, color: q.colour }, bgcolor: "rgba(255,255,255,0.85)", borderpad: 1 }));
    });
    traces.push({ x: [q.best.x], y: [q.best.y], mode: "markers", hoverinfo: "text",
                  hovertext: [q.best.text], name: "best measured " + name,
                  marker: { symbol: "star", size: 20, color: q.colour,
                            line: { color: "white", width: 1 } },
                  meta: { role: "best", quantity: name } });
    if (q.optimum) {
      traces.push({ x: [q.optimum.x], y: [q.optimum.y], mode: "markers", hoverinfo: "text",
                    hovertext: [q.optimum.text], name: "estimated optimum " + name,
                    marker: { symbol: "cross", size: 12, color: "#202020",
                              line: { color: "white", width: 1 } },
                    meta: { role: "optimum", quantity: name } });
    }
    return { traces, annotations };
  }

  function smithLayout(figure, name, annotations) {
    const view = figure.view;
    return {
      title: { text: "Contours of " + figure.quantities[name].label, font: { size: 15 } },
      xaxis: { range: view[0], visible: false },
      yaxis: { range: view[1], visible: false, scaleanchor: "x", scaleratio: 1 },
      margin: { l: 10, r: 10, t: 60, b: 10 }, hovermode: "closest",
      legend: { orientation: "h", x: 0, y: -0.01, yanchor: "top" },
      annotations: [{ xref: "paper", yref: "paper", x: 0, y: 0, xanchor: "left",
                      yanchor: "bottom", showarrow: false, text: "Z0 = " + figure.z0 + " Ω",
                      font: { size: 13 } }].concat(annotations),
      updatemenus: [{ type: "buttons", direction: "left", x: 1, xanchor: "right", y: 1.08,
                      buttons: [
                        { label: "Measured region", method: "update",
                          args: [{ visible: [false, true] },
                                 { "xaxis.range": view[0], "yaxis.range": view[1] },
                                 [WHOLE_LABELS, ZOOM_LABELS]] },
                        { label: "Whole chart", method: "update",
                          args: [{ visible: [true, false] },
                                 { "xaxis.range": WHOLE, "yaxis.range": WHOLE },
                                 [WHOLE_LABELS, ZOOM_LABELS]] }] }],
    };
  }

  function drawSmith(chart, figure, section, first) {
    const name = section.querySelector("select.quantity").value;
    const drawn = contours(figure, name);
    const q = figure.quantities[name];
    section.querySelector("p.optimum").innerHTML =
      q.best.text.replace(/<br>/g, ", ") +
      (q.optimum ? "<br>" + q.optimum.text.replace(/<br>/g, ", ") : "");
    const draw = first ? Plotly.newPlot : Plotly.react;
    return draw(chart, smithBase(figure).concat(drawn.traces),
                smithLayout(figure, name, drawn.annotations), CONFIG)
      .then(() => { chart.dataset.quantity = name; });
  }

  function curves(figure, name, f) {
    const panel = figure.quantities[name].panels[f];
    const traces = panel.traces.map((t, k) => ({
      x: t.x, y: t.y, name: t.name, mode: "lines+markers",
      line: { dash: DASHES[k % DASHES.length], width: 2, color: PALETTE[k % PALETTE.length] },
      marker: { symbol: SYMBOLS[k % SYMBOLS.length], size: 7 },
      meta: { role: "curve", quantity: name } }));
    Object.keys(MARKS).forEach((mark) => {
      const marks = panel.marks.filter((m) => m.name === mark);
      if (marks.length) {
        traces.push({ x: marks.map((m) => m.x), y: marks.map((m) => m.y), mode: "markers",
                      name: mark, hoverinfo: "text", hovertext: marks.map((m) =>
                        (m.curve ? m.curve + "<br>" : "") + m.text),
                      marker: { symbol: MARKS[mark][0], size: 12, color: MARKS[mark][1],
                                line: { color: "white", width: 1 } },
                      meta: { role: "compression", quantity: name } });
      }
    });
    return traces;
  }

  function drawCurves(chart, figure, section, first) {
    const name = section.querySelector("select.quantity").value;
    const select = section.querySelector("select.frequency");
    const f = select ? Number(select.value) : 0;
    const layout = {
      title: { text: figure.quantities[name].label + " at " + figure.frequencies[f],
               font: { size: 15 } },
      xaxis: { title: { text: figure.xlabel }, type: figure.xlog ? "log" : "linear" },
      yaxis: { title: { text: figure.quantities[name].label } },
      margin: { l: 70, r: 20, t: 50, b: 60 }, hovermode: "closest",
      legend: { orientation: "h", x: 0, y: -0.15, yanchor: "top" },
    };
    const draw = first ? Plotly.newPlot : Plotly.react;
    return draw(chart, curves(figure, name, f), layout, CONFIG)
      .then(() => { chart.dataset.quantity = name; chart.dataset.frequency = String(f); });
  }

  function sortable(table) {
    const heads = table.querySelectorAll("thead th");
    heads.forEach((head, column) => head.addEventListener("click", () => {
      const order = head.dataset.order === "ascending" ? "descending" : "ascending";
      heads.forEach((h) => delete h.dataset.order);
      head.dataset.order = order;
      const body = table.tBodies[0];
      const rows = Array.from(body.rows);
      // Numbers sort as numbers, other cells as text; cells without a value
      // ("—") go last either way.
      const key = (row) => {
        const cell = row.cells[column];
        if (!cell || cell.textContent === "—") return null;
        return cell.dataset.sort !== undefined ? Number(cell.dataset.sort) : cell.textContent;
      };
      rows.sort((a, b) => {
        const x = key(a), y = key(b);
        if (x === null || y === null) return (x === null) - (y === null);
        const numbers = typeof x === "number" && typeof y === "number";
        const less = numbers ? x - y : String(x).localeCompare(String(y));
        return order === "ascending" ? less : -less;
      });
      rows.forEach((row) => body.appendChild(row));
    }));
  }

  const drawing = [];
  document.querySelectorAll("section.file").forEach((section) => {
    const chart = section.querySelector("div.chart");
    if (!chart) return;
    const figure = figureOf(chart);
    if (!figure.default) return;
    const draw = figure.kind === "smith" ? drawSmith : drawCurves;
    state.charts += 1;
    drawing.push(draw(chart, figure, section, true));
    section.querySelectorAll("select").forEach((select) => select.addEventListener("change",
      () => draw(chart, figure, section, false).then(() => { state.redraws += 1; })));
  });
  document.querySelectorAll("table.sortable").forEach(sortable);
  Promise.all(drawing).then(() => { state.ready = true; });
})();
